#include "winapi/shell.h"

#include <cstring>
#include <string>

#include "winapi/windows/shell_address.h"
#include "winapi/windows/shell_calls.h"

namespace {

HINSTANCE ResultCode(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// The address is all ASCII once made safe.
std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

// Only web addresses reach the shell, and only as an address: parameters and
// a working directory would be handed to whatever program opens it.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT show) {
  if (file == nullptr || *file == '\0') return ResultCode(SE_ERR_FNF);
  if (verb != nullptr && std::strcmp(verb, "open") != 0) return ResultCode(SE_ERR_NOASSOC);
  if (!shell::IsHttpAddress(file)) return ResultCode(SE_ERR_NOASSOC);
  try {
    return ResultCode(shell::OpenWithShell(owner, Widened(shell::ShellSafeAddress(file)), show));
  } catch (...) {
    return ResultCode(SE_ERR_OOM);
  }
}

void Sleep(DWORD milliseconds) { shell::PauseThread(milliseconds); }
