#pragma once
// A skin's font family list ("A, B, sans-serif") as its names, in order,
// blanks around each taken off and empty ones left out. The style sheet and
// the Win32 painter read the list the same way.
#include <string>
#include <vector>

namespace kit {

std::vector<std::string> FontFamilyNames(const std::string& families);

}  // namespace kit
