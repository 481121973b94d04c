#pragma once
// A skin as the kit understands it, independent of how it is stored: named
// colours, named numbers, named fonts and named PNG images. The names are the
// vocabulary in skin_vocabulary.h; a name the kit does not know is carried
// along and ignored.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct FontSpec {
  std::string families;            // "A, B, sans-serif"
  std::uint16_t size_tenths = 90;  // in tenths of a point
  std::uint16_t weight = 400;      // 100 to 900
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct Image {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0, height = 0;  // from the PNG's header
  friend bool operator==(const Image&, const Image&) = default;
};

struct Skin {
  std::map<std::string, std::string> info;  // "name", "family", ...
  std::map<std::string, Colour> palette;
  std::map<std::string, std::int32_t> metrics;
  std::map<std::string, FontSpec> fonts;
  std::map<std::string, Image> images;
  friend bool operator==(const Skin&, const Skin&) = default;
};

}  // namespace kit
