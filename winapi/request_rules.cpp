/*
 * Tests host names against a list of permitted bytes and builds request targets in one pass, with
 * no state kept between calls.
 */
#include "winapi/request_rules.h"

namespace wininet {
namespace {

constexpr std::size_t kLongestHostName = 253;

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool EndsRequestLine(unsigned char byte) { return byte <= 0x20 || byte == 0x7F; }

// The high four bits give the first digit: a space, 0x20, becomes %20 and DEL, 0x7F, becomes %7F.
void AppendPercentEncoded(std::string& text, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text += '%';
  text += kHex[byte >> 4];
  text += kHex[byte & 0x0F];
}

}  // namespace

bool IsPlainHostName(std::string_view host) {
  if (host.empty() || host.size() > kLongestHostName) return false;
  for (char c : host) {
    if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

std::string RequestTargetOf(std::string_view object_name) {
  if (object_name.empty()) return "/";
  std::string target;
  target.reserve(object_name.size());
  for (char c : object_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (EndsRequestLine(byte)) {
      AppendPercentEncoded(target, byte);
    } else {
      // A '%' passes through too, so a name already holding %20 is not encoded twice.
      target += c;
    }
  }
  return target;
}

}  // namespace wininet
