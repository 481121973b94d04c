/*
 * Cuts a comma-separated string into trimmed, non-empty pieces in one pass, keeping their order
 * and repeats.
 */
#include "kit/font_families.h"

namespace kit {

std::vector<std::string> FontFamilyNames(const std::string& families) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= families.size()) {
    std::size_t end = families.find(',', start);
    if (end == std::string::npos) end = families.size();
    std::string name = families.substr(start, end - start);
    name.erase(0, name.find_first_not_of(' '));
    // A piece of blanks alone is empty by now; npos + 1 wraps to 0, so this erases nothing.
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace kit
