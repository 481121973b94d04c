#pragma once
// What the report says of the machine the check ran on.
#include <string>

namespace check {

// "10.0.22631 (Windows 11)" and the like, as the system reports itself.
std::string WindowsVersionText();

// The display's DPI the program's windows are laid out at (96 is 100 %).
int DisplayDpi();

// Writes `bytes` to `name` beside the program; false if it cannot.
bool WriteBesideProgram(const std::string& name, const std::string& bytes);

}  // namespace check
