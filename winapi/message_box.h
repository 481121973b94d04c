#pragma once
#include "winapi/windows_types.h"

// A modal message box with one OK button and no icon that closes itself after
// `milliseconds`. Text and caption are code page 936; an empty caption gives an
// empty title bar. Returns IDOK when the user closed it, IDTIMEOUT when the
// time ran out. Runs its own modal loop while shown.
int MessageBoxTimeoutA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language, DWORD milliseconds);
