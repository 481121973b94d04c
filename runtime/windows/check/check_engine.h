#pragma once
// The engine made for the check as the program makes its own: the loader
// beside the executable by its full path, the game's environment options,
// the page's settings and the bundled player's host and scripts; only the
// data folder is the check's own.
#include <string>

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/web_view_loader.h"
#include "runtime/windows/web_view_sdk.h"

namespace check {

struct EngineStart {
  rt::ComPtr<ICoreWebView2Environment> environment;
  rt::ComPtr<ICoreWebView2Controller> controller;
  rt::ComPtr<ICoreWebView2> view;
  HRESULT result = S_OK;  // the failure, when there is no view
  bool answered = false;  // false: the engine never answered in time
  double environment_ms = 0;
  double controller_ms = 0;
};

// Makes a view in `panel` with `data_folder`, waiting up to `timeout_ms`.
EngineStart StartEngine(rt::CreateEnvironmentFunction create, const std::wstring& data_folder, HWND panel,
                        unsigned long timeout_ms);

// Closes the controller and lets go of everything of `engine`.
void CloseEngine(EngineStart& engine);

// Where the loader that holds `create` was loaded from; empty if unknown.
std::wstring LoaderPath(rt::CreateEnvironmentFunction create);

// The tests' stand-in loader says so of itself; the real one has no such
// export.
bool LoaderIsStandIn(rt::CreateEnvironmentFunction create);

// The engine's own version, as it reports it.
std::string EngineVersion(const rt::ComPtr<ICoreWebView2Environment>& environment);

}  // namespace check
