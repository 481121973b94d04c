#pragma once
// The address handed to the shell, in a form that is one argument on any
// command line the shell builds from it.
#include <string>
#include <string_view>

namespace shell {

// "http://" or "https://" at the start, ASCII letter case ignored.
bool IsHttpAddress(std::string_view address);

// The address with every byte percent-encoded that could end or split an
// argument: quotes, white space, control bytes, and 0x7F and above. Other
// bytes, '%' included, stay as they are.
std::string ShellSafeAddress(std::string_view address);

}  // namespace shell
