#include "winapi/windows/timed_box.h"

#include <windows.h>

#include <cwchar>
#include <iterator>

#include "runtime/runtime.h"

namespace user32 {
namespace {

// Exported by user32.dll but declared in no header of the compiler's.
using MessageBoxTimeoutW = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, WORD, DWORD);

// Past the system's own time-out, so that where the system does close the box
// its closing is the one that counts.
constexpr ULONGLONG kGraceMs = 250;
constexpr UINT kLookEveryMs = 50;
constexpr wchar_t kDialogClass[] = L"#32770";

// The box shown by this thread now. Its time runs from when it is first seen
// on screen, so a slow start does not shorten the time to read it.
struct TimedBox {
  ULONGLONG limit_ms;
  TimedBox* outer;  // the box this one was shown over, if any
  UINT_PTR timer = 0;
  ULONGLONG seen_at = 0;
};

thread_local TimedBox* current_box = nullptr;

// The box is the dialog of this thread that is up and takes input: a dialog
// below a modal box is disabled while the box is up.
BOOL CALLBACK TakeIfBox(HWND window, LPARAM found) {
  wchar_t name[std::size(kDialogClass) + 1] = {};
  if (GetClassNameW(window, name, static_cast<int>(std::size(name))) == 0) return TRUE;
  if (std::wcscmp(name, kDialogClass) != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND BoxOnScreen() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &TakeIfBox, reinterpret_cast<LPARAM>(&box));
  return box;
}

// Wine's box takes no notice of MB_TOPMOST.
void KeepInFront(HWND box) {
  SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(box);
}

// Dispatched by the box's own modal loop.
void CALLBACK LookAtBox(HWND, UINT, UINT_PTR timer, DWORD) {
  TimedBox* shown = current_box;
  if (shown == nullptr || shown->timer != timer) return;  // an outer box's timer waits for its own box
  const HWND box = BoxOnScreen();
  if (box == nullptr) return;
  const ULONGLONG now = GetTickCount64();
  if (shown->seen_at == 0) {
    shown->seen_at = now;
    KeepInFront(box);
  }
  if (now - shown->seen_at < shown->limit_ms) return;
  KillTimer(nullptr, timer);
  EndDialog(box, IDTIMEOUT);
}

}  // namespace

int ShowTimedBox(void* owner, const std::wstring& text, const std::wstring& caption, std::uint32_t type,
                 std::uint16_t language, std::uint32_t milliseconds) {
  static const auto message_box =
      reinterpret_cast<MessageBoxTimeoutW>(rt::FunctionByName("user32.dll", "MessageBoxTimeoutW"));
  TimedBox shown{milliseconds + kGraceMs, current_box};
  current_box = &shown;
  shown.timer = SetTimer(nullptr, 0, kLookEveryMs, &LookAtBox);
  const int result = message_box(static_cast<HWND>(owner), text.c_str(), caption.c_str(),
                                 type | MB_SETFOREGROUND | MB_TOPMOST, language, milliseconds);
  if (shown.timer != 0) KillTimer(nullptr, shown.timer);
  current_box = shown.outer;
  return result;
}

}  // namespace user32
