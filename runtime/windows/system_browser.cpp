// Kept apart: the shell's declarations stand in for the system's headers.
#include "runtime/windows/system_browser.h"

#include "winapi/shell.h"

namespace rt {

void OpenInSystemBrowser(const std::string& utf8_address) {
  ShellExecuteA(nullptr, "open", utf8_address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace rt
