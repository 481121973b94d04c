/*
 * Calls the shell and the kernel's pause, folding the shell's two results, a flag and a code, into
 * one number.
 */
#include "winapi/windows/shell_calls.h"

#include <windows.h>
#include <shellapi.h>

#include "runtime/runtime.h"

namespace shell {
namespace {

using ShellExecuteExW = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

}  // namespace

std::uintptr_t OpenWithShell(void* owner, const std::wstring& address, int show) {
  static const auto execute = reinterpret_cast<ShellExecuteExW>(rt::FunctionByName("shell32.dll", "ShellExecuteExW"));
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = static_cast<HWND>(owner);
  info.lpVerb = L"open";
  info.lpFile = address.c_str();
  info.nShow = show;
  const BOOL opened = execute(&info);
  const auto code = reinterpret_cast<std::uintptr_t>(info.hInstApp);
  // The flag decides and the code is made to agree: success with 0 returns 33, failure with 5
  // returns 5, and failure with 0 or 42 returns SE_ERR_NOASSOC, so a failure cannot read as
  // success.
  if (opened) return code > 32 ? code : 33;
  return code > 32 || code == 0 ? SE_ERR_NOASSOC : code;
}

void PauseThread(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace shell
