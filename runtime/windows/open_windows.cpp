/*
 * Keeps the list of open main windows and posts the quit when the last one goes.
 */
#include "runtime/windows/open_windows.h"

#include <algorithm>

#include "runtime/runtime.h"

namespace rt {
namespace {

std::vector<HWND>& Windows() {
  static std::vector<HWND> windows;
  return windows;
}

bool g_in_message_loop = false;

}  // namespace

void AddOpenWindow(HWND window) { Windows().push_back(window); }

bool IsOpenWindow(HWND window) { return std::find(Windows().begin(), Windows().end(), window) != Windows().end(); }

bool AnyOpenWindow() { return !Windows().empty(); }

// Returns a copy, so a caller can destroy windows while walking it, though OpenWindowDestroyed
// erases from the list.
std::vector<HWND> OpenWindows() { return Windows(); }

void SetInMessageLoop(bool in_loop) { g_in_message_loop = in_loop; }

void OpenWindowDestroyed(HWND window) {
  auto& windows = Windows();
  const auto known = std::find(windows.begin(), windows.end(), window);
  // A window not in the list, or reported twice, changes nothing and posts no quit.
  if (known == windows.end()) return;
  windows.erase(known);
  if (windows.empty() && g_in_message_loop) PostQuit(0);
}

}  // namespace rt
