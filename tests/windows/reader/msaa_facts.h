#pragma once
// What an accessibility client is told about a window: its name, role and
// place, asked through the window's IAccessible as a screen reader asks.
#include <windows.h>

#include <string>

namespace reader {

struct MsaaFacts {
  bool available = false;
  std::wstring name;
  long role = 0;
  std::wstring role_text;
  long state = 0;
  RECT location{};  // left, top, right, bottom on the screen
};

// `object` is OBJID_WINDOW for a top-level window, OBJID_CLIENT for a control.
MsaaFacts ReadMsaa(HWND window, long object);

}  // namespace reader
