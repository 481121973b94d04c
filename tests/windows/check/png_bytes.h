#pragma once
// Small PNG files made by the tests themselves, byte by byte, so that what
// the check decodes does not come from the decoder it tests.
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Rgba {
  std::uint8_t red, green, blue, alpha = 255;
};

// A `width` x `height` picture of `pixels` (row by row), as 8-bit RGB, or
// RGBA with `with_alpha`; stored without compression.
std::string PngOf(unsigned width, unsigned height, const std::vector<Rgba>& pixels, bool with_alpha);

}  // namespace test_support
