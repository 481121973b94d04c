#pragma once
#include "winapi/windows_types.h"

// Hands `file` to the desktop. Only the verb "open" is known. Returns a value
// above 32 on success, as the Windows shell does; SE_ERR_NOASSOC when there is
// nothing to open it with.
// - Linux: `xdg-open`, started with an argument vector (no shell) and not
//   waited for.
// - Windows: the shell, only for an http or https address, percent-encoded
//   so that no quote, white space or control byte can add arguments to the
//   browser's command line; the call has finished when this returns, so the
//   process may end at once.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

inline constexpr std::uintptr_t SE_ERR_FNF = 2;
inline constexpr std::uintptr_t SE_ERR_NOASSOC = 31;
inline constexpr std::uintptr_t SE_ERR_OOM = 8;

// Pauses the calling thread; no event is processed meanwhile.
void Sleep(DWORD milliseconds);
