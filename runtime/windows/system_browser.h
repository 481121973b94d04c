#pragma once
// Hands a web address to the system's browser.
#include <string>

namespace rt {

// Through the same shell call as the update's download page: only an http or
// https address, made safe to be one argument.
void OpenInSystemBrowser(const std::string& utf8_address);

}  // namespace rt
