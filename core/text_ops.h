#pragma once
// Operations on Text (code page 936 bytes). Positions are 1-based byte
// positions, lengths are byte counts, and a search that finds nothing gives -1.
// A byte of 0x80 or above starts a double-byte character: it takes the next
// byte with it, and that trail byte is never read as a character of its own,
// even when its code is an ASCII letter's.
#include <cstdint>

#include "core/text.h"

enum class LetterCase { Significant, Ignored };

// True for a byte that starts a double-byte character.
constexpr bool IsLeadByte(unsigned char byte) { return byte >= 0x80; }

// All of `text` when it is shorter than `count`; empty when `count` < 1.
Text FirstBytes(const Text& text, std::int64_t count);

// All of `text` when it is shorter than `count`; empty when `count` < 1.
Text LastBytes(const Text& text, std::int64_t count);

// At most `count` bytes from `position`; empty when `position` is below 1 or
// beyond the end, or when `count` < 1.
Text BytesFrom(const Text& text, std::int64_t position, std::int64_t count);

// The position of the first match of `wanted` in `text`, scanning from `start`
// one character at a time, so a match never begins on a trail byte. A start
// below 1 counts as 1; a start beyond the end finds nothing. The empty `wanted`
// gives 1 when the stretch searched is not empty, else -1. Ignoring case folds
// ASCII letters only, and never a trail byte.
std::int64_t FindText(const Text& text, const Text& wanted, std::int64_t start,
                      LetterCase letter_case = LetterCase::Significant);

// A-Z become a-z; every other byte stays, both bytes of a double-byte
// character included.
Text LowerAscii(const Text& text);

// The number at the start of `text`, truncated toward zero. Full-width forms
// (lead 0xA3 with a trail from 0xA1, and the full-width space 0xA1 0xA1) are
// read as their ASCII forms first. Then white space is skipped and a DECIMAL
// floating-point number is read: sign, digits, fraction, exponent; reading
// stops at the first byte that does not fit. No number reads as 0; "inf",
// "nan" and hexadecimal forms are not numbers here. A value beyond the 32-bit
// range saturates to INT32_MIN or INT32_MAX.
std::int32_t ReadLeadingNumber(const Text& text);
