/*
 * Tests the strings a skin carries against what the kit accepts. The checks keep no state and
 * change nothing: names and family lists are scanned byte by byte against small ASCII alphabets,
 * so the locale has no say, while info text is walked one UTF-8 sequence at a time.
 */
#include "kit/skin_names.h"

#include "kit/skin_format.h"

namespace kit {
namespace {

bool IsLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool IsAsciiAlnum(char c) { return IsLowerAlnum(c) || (c >= 'A' && c <= 'Z'); }
bool IsFamilyChar(char c) { return IsAsciiAlnum(c) || c == ' ' || c == '-' || c == '_' || c == '.'; }

// Length of the UTF-8 sequence starting at `text[at]`, or 0 if it is malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t minimum = 0, code = 0;
  if (lead < 0x80) return 1;
  // The lead byte fixes the length, its payload bits and the smallest code point that needs that
  // length. E2 82 AC gives length 3, minimum 0x800 and ends as code 0x20AC.
  if ((lead & 0xE0) == 0xC0) length = 2, minimum = 0x80, code = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) length = 3, minimum = 0x800, code = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) length = 4, minimum = 0x10000, code = lead & 0x07;
  else return 0;
  // `at` must lie inside the text, or this subtraction would wrap.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past Unicode's end and UTF-16
  // surrogates.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool IsValidName(std::string_view name) {
  if (name.empty() || name.size() > format::kMaxKeyLength || !IsLowerAlnum(name.front())) return false;
  for (char c : name)
    if (!IsLowerAlnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

bool IsValidFamilyList(std::string_view families) {
  if (families.empty() || families.size() > format::kMaxFamilyLength) return false;
  bool name_has_letter = false;
  for (char c : families) {
    if (c == ',') {
      // A comma closes a name, which needs at least one character other than a space, so "A, ,B"
      // fails here and "A," fails at the final return.
      if (!name_has_letter) return false;
      name_has_letter = false;
    } else if (!IsFamilyChar(c)) {
      return false;
    } else if (c != ' ') {
      name_has_letter = true;
    }
  }
  return name_has_letter;
}

bool IsValidInfoText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) return false;
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace kit
