#pragma once
// A picture judged by its pixels, as the tests judge their screenshots: how
// many pixels are exactly one colour.
#include <string>

namespace check {

// Pixels of `png` that are exactly (red, green, blue); -1 if the bytes are
// no picture the system can read.
long CountColour(const std::string& png, unsigned char red, unsigned char green, unsigned char blue);

}  // namespace check
