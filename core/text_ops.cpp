/*
 * Cuts, searches and lower-cases code page 936 text. The cutting functions count plain bytes,
 * limit the count to what is there and may split a two-byte character. Searching and lower-casing
 * step by whole characters, because a trail byte can have the value of an ASCII letter.
 */
#include "core/text_ops.h"

#include <algorithm>
#include <cstddef>

namespace {

// The count must not be negative, or the cast would make it huge; callers turn away counts below 1
// first.
std::size_t Clamp(std::int64_t count, std::size_t limit) {
  return static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(limit)));
}

unsigned char FoldAscii(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

std::size_t CharacterWidthAt(const Text& text, std::size_t at) {
  return IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
}

// `at` is a character boundary of `text`; the bytes compared after a lead byte
// are trail bytes and are never folded.
bool MatchesAt(const Text& text, std::size_t at, const Text& wanted, LetterCase letter_case) {
  // The caller makes sure that `wanted` fits into the text from `at` on. Trail bytes must match
  // exactly: 81 41 and 81 61 are different characters, though 41 and 61 are the same letter in two
  // cases.
  bool on_trail = false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto have = static_cast<unsigned char>(text[at + i]);
    const auto want = static_cast<unsigned char>(wanted[i]);
    const bool fold = letter_case == LetterCase::Ignored && !on_trail;
    if (fold ? FoldAscii(have) != FoldAscii(want) : have != want) return false;
    on_trail = !on_trail && IsLeadByte(have);
  }
  return true;
}

}  // namespace

Text FirstBytes(const Text& text, std::int64_t count) {
  if (count < 1) return {};
  return text.substr(0, Clamp(count, text.size()));
}

Text LastBytes(const Text& text, std::int64_t count) {
  if (count < 1) return {};
  return text.substr(text.size() - Clamp(count, text.size()));
}

Text BytesFrom(const Text& text, std::int64_t position, std::int64_t count) {
  const auto length = static_cast<std::int64_t>(text.size());
  if (position < 1 || position > length || count < 1) return {};
  const auto from = static_cast<std::size_t>(position - 1);
  // For "abcdef", position 3 and count 10, `from` is 2, the count drops to 4 and the result is
  // "cdef".
  return text.substr(from, Clamp(count, text.size() - from));
}

std::int64_t FindText(const Text& text, const Text& wanted, std::int64_t start, LetterCase letter_case) {
  const auto length = static_cast<std::int64_t>(text.size());
  start = std::max<std::int64_t>(start, 1);
  // Tested before the empty `wanted`, so an empty text gives -1 even when nothing is sought;
  // otherwise an empty `wanted` gives 1 whatever the start.
  if (start > length) return -1;
  if (wanted.empty()) return 1;
  // The start is taken to be a character boundary. Looking for "A" in the bytes B0 41 41 skips the
  // trail byte and gives 3, not 2. A lead byte at the very end steps past the text, which ends the
  // loop.
  for (auto at = static_cast<std::size_t>(start - 1); at + wanted.size() <= text.size();
       at += CharacterWidthAt(text, at)) {
    if (MatchesAt(text, at, wanted, letter_case)) return static_cast<std::int64_t>(at) + 1;
  }
  return -1;
}

Text LowerAscii(const Text& text) {
  Text lower = text;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const auto byte = static_cast<unsigned char>(lower[i]);
    if (IsLeadByte(byte)) {
      ++i;  // the trail byte stays as it is
      continue;
    }
    lower[i] = static_cast<char>(FoldAscii(byte));
  }
  return lower;
}
