#include "box_watcher.h"

#include <windows.h>

#include <thread>
#include <vector>

namespace {

constexpr int kStaticTextId = 0xFFFF;  // the text's control in a message box
constexpr std::chrono::seconds kRescueAfter{30};

std::wstring TextOf(HWND window) {
  std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

struct Search {
  HWND box = nullptr;
};

bool IsTopmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// A box counts once its text is in place: the system fills it in while the
// box is being made.
BOOL CALLBACK TakeDialog(HWND window, LPARAM search) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  const HWND text = GetDlgItem(window, kStaticTextId);
  if (text == nullptr || GetWindowTextLengthW(text) == 0) return TRUE;
  reinterpret_cast<Search*>(search)->box = window;
  return FALSE;
}

template <class Condition>
bool WaitFor(std::chrono::milliseconds patience, Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

HWND FindBox(DWORD thread, std::chrono::milliseconds patience) {
  Search search;
  WaitFor(patience, [&] {
    EnumThreadWindows(thread, &TakeDialog, reinterpret_cast<LPARAM>(&search));
    return search.box != nullptr;
  });
  return search.box;
}

SeenBox Read(HWND box, std::chrono::steady_clock::time_point found_at) {
  SeenBox seen;
  seen.found = true;
  seen.found_at = found_at;
  seen.caption = TextOf(box);
  if (HWND text = GetDlgItem(box, kStaticTextId)) seen.text = TextOf(text);
  // Being kept in front may come last.
  seen.topmost = WaitFor(std::chrono::milliseconds(500), [box] { return IsTopmost(box); });
  return seen;
}

}  // namespace

std::future<SeenBox> WatchForBox(BoxAction action, std::chrono::milliseconds patience) {
  const DWORD thread = GetCurrentThreadId();
  return std::async(std::launch::async, [thread, action, patience] {
    const HWND box = FindBox(thread, patience);
    if (box == nullptr) return SeenBox{};
    const SeenBox seen = Read(box, std::chrono::steady_clock::now());
    // A box left open that never closes is pressed after a while, so that
    // the test fails instead of hanging.
    if (action == BoxAction::LeaveOpen) WaitFor(kRescueAfter, [box] { return !IsWindow(box); });
    if (IsWindow(box)) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return seen;
  });
}
