#pragma once
// The checks on the engine, one function each, filling in their row.
#include <memory>
#include <string>
#include <vector>

#include "app/check/check_report.h"
#include "runtime/windows/check/check_engine.h"
#include "runtime/windows/check/dll_search_probe.h"

namespace check {

struct CheckContext {
  rt::CreateEnvironmentFunction create = nullptr;
  std::wstring data_folder;
  // The library search, as seen before the loader was loaded.
  DllSearchSeen dll_search = DllSearchSeen::kNotMeasured;
  HWND window = nullptr;
  HWND panel = nullptr;
  EngineStart engine;
  std::shared_ptr<std::vector<std::string>> player_requests = std::make_shared<std::vector<std::string>>();
  std::wstring player_host;  // empty when the program carries no player
  std::string frame_png;     // the first frame, once check 4 took it
};

// 1: the loader and the cold start. Leaves the engine in `context` when
// it started.
void CheckEngineStart(CheckContext& context, CheckRow& row, const std::string& loader_failure);
// 2, 3 and 7: the check pages that judge themselves.
void CheckPlayerHostRequests(CheckContext& context, CheckRow& row);
void CheckScriptsInEveryFrame(CheckContext& context, CheckRow& row);
void CheckUndeclaredChinesePage(CheckContext& context, CheckRow& row);
// 4: the game's first frame, judged by its pixels.
void CheckFirstFrame(CheckContext& context, CheckRow& row);
// 5: the game's save after the view is made again.
void CheckSaveSurvives(CheckContext& context, CheckRow& row);
// 6: new windows.
void CheckNewWindows(CheckContext& context, CheckRow& row);
// 8: the keyboard focus.
void CheckTabFocus(CheckContext& context, CheckRow& row);

}  // namespace check
