#pragma once
// What a fuzz target asserts: a broken invariant prints where and what, then
// aborts, which libFuzzer records as a finding with the input that caused it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text.h"

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

// A Text ends at its first zero byte, as the program's texts do.
inline Text TextOfInput(const unsigned char* data, std::size_t size) {
  std::size_t length = 0;
  while (length < size && data[length] != 0) ++length;
  return Text(reinterpret_cast<const char*>(data), length);
}

// The 0-based offsets at which characters start when `text` is read from its
// first byte: a byte of 0x80 or above takes the next byte with it.
inline std::string CharacterStarts(const Text& text) {
  std::string starts(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    starts[i] = 1;
    if (static_cast<unsigned char>(text[i]) >= 0x80) ++i;
  }
  return starts;
}
