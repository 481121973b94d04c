#include "winapi/message_box.h"

#include <string>

#include "runtime/windows/wide_text.h"
#include "winapi/windows/timed_box.h"

int MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language, DWORD milliseconds) {
  // An absent caption would give the system's "Error" title; the box's title
  // bar is empty instead.
  const std::wstring wide_text = rt::WideFromCp936(text == nullptr ? "" : text);
  const std::wstring wide_caption = rt::WideFromCp936(caption == nullptr ? "" : caption);
  const int result = user32::ShowTimedBox(owner, wide_text, wide_caption, type, language, milliseconds);
  // Closed by its close button or Escape, a box with one OK button answers OK.
  return result == IDTIMEOUT ? IDTIMEOUT : IDOK;
}
