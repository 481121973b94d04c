/*
 * Recognises web addresses and percent-encodes the bytes that could break up an argument.
 */
#include "winapi/windows/shell_address.h"

namespace shell {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only the text is lowered, so the prefix must be given in lower case.
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool MustBeEncoded(unsigned char byte) { return byte <= 0x20 || byte >= 0x7F || byte == '"' || byte == '\''; }

}  // namespace

bool IsHttpAddress(std::string_view address) {
  return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

std::string ShellSafeAddress(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string safe;
  safe.reserve(address.size());
  for (char c : address) {
    // Where char is signed, a byte from 0x80 up would be negative and slip under the 0x7F test
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (!MustBeEncoded(byte)) {
      safe += c;
      continue;
    }
    safe += '%';
    // High half first: a space, 0x20, becomes "%20" and a double quote, 0x22, becomes "%22".
    safe += kHex[byte >> 4];
    safe += kHex[byte & 0x0F];
  }
  return safe;
}

}  // namespace shell
