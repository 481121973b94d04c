#include "tools/skinc/colour_text.h"

#include <stdexcept>

namespace skinc {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("not a hex digit");
}

std::uint8_t Byte(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(HexDigit(s[at]) * 16 + HexDigit(s[at + 1]));
}

}  // namespace

kit::Colour ParseColour(const std::string& text) {
  if (text == "transparent") return {0, 0, 0, 0};
  if (text.empty() || text[0] != '#') throw std::invalid_argument("a colour is #rrggbb[aa]: " + text);
  const std::string hex = text.substr(1);
  if (hex.size() == 3) {
    auto twice = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(hex[i]) * 17); };
    return {twice(0), twice(1), twice(2), 255};
  }
  if (hex.size() == 6) return {Byte(hex, 0), Byte(hex, 2), Byte(hex, 4), 255};
  if (hex.size() == 8) return {Byte(hex, 0), Byte(hex, 2), Byte(hex, 4), Byte(hex, 6)};
  throw std::invalid_argument("a colour is #rrggbb[aa]: " + text);
}

}  // namespace skinc
