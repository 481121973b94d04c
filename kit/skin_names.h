#pragma once
// What may stand in a skin's names and texts. Font families end up inside
// CSS, so they are held to a small alphabet that cannot break out of a quoted
// string or a declaration.
#include <cstdint>
#include <string_view>

namespace kit {

inline constexpr std::int32_t kMetricLimit = 100000;

// 1 to 40 characters of [a-z0-9._-], beginning with a letter or digit.
bool IsValidName(std::string_view name);

// Comma-separated family names of letters, digits, spaces, '-', '_' and '.',
// none empty, 1 to 120 characters in all.
bool IsValidFamilyList(std::string_view families);

// Well-formed UTF-8 without control characters.
bool IsValidInfoText(std::string_view text);

}  // namespace kit
