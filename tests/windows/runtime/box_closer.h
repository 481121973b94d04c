#pragma once
// The runtime's error box waits for a person. A fatal road under test has it
// closed a moment after it opens, from inside the box's own message loop.
#include <windows.h>

#include <cstring>

#include "runtime/lifecycle.h"

namespace test_support {

inline BOOL CALLBACK CloseIfBox(HWND window, LPARAM) {
  wchar_t name[16] = {};
  if (GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0)
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

inline void CALLBACK CloseBoxesOfThisThread(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), &CloseIfBox, 0);
}

inline void CloseErrorBoxOnFatal(const char* milestone) {
  if (std::strcmp(milestone, "fatal") == 0) SetTimer(nullptr, 0, 100, &CloseBoxesOfThisThread);
}

// In a death test's child: the next fatal error's box closes by itself.
inline void CloseTheErrorBoxWhenItComes() { rt::SetObserver(&CloseErrorBoxOnFatal); }

}  // namespace test_support
