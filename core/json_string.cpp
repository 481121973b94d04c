/*
 * Builds the literal in one pass over the bytes, escaping only what the quoting rule demands.
 */
#include "core/json_string.h"

#include <cstdio>

std::string JsonStringLiteral(std::string_view utf8) {
  std::string literal = "\"";
  for (const char c : utf8) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control bytes below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      literal += escaped;
    } else {
      literal += c;
    }
  }
  return literal + "\"";
}
