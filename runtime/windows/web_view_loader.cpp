#include "runtime/windows/web_view_loader.h"

#include "runtime/windows/calls_by_name.h"
#include "runtime/windows/executable.h"
#include "runtime/windows/web_view_rules.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

constexpr const char* kEntryPoint = "CreateCoreWebView2EnvironmentWithOptions";

HMODULE LoadBesideExecutable(std::string& path_utf8) {
  const std::wstring executable = ExecutablePath();
  path_utf8 = (executable.empty() ? std::string(".") : DirectoryOfModulePath(executable)) + "\\" + kWebViewLoader;
  // Without the executable's own path there is no safe place to load from.
  if (executable.empty()) return nullptr;
  // Its own dependencies come from the system folder only, as for every
  // library the program loads.
  return LoadLibraryExW(PathBesideExecutable(DirectoryOfModulePath(executable), kWebViewLoader).c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

CreateEnvironmentFunction LoadWebViewLoader(std::string& failure) {
  static HMODULE loader = nullptr;  // never unloaded: see the header
  std::string path;
  if (loader == nullptr) loader = LoadBesideExecutable(path);
  if (loader == nullptr) {
    failure = MissingLoaderMessage(path);
    return nullptr;
  }
  const auto create = reinterpret_cast<CreateEnvironmentFunction>(
      reinterpret_cast<void*>(GetProcAddress(loader, kEntryPoint)));
  if (create == nullptr) failure = MissingLoaderMessage(path);
  return create;
}

}  // namespace rt
