#pragma once
#include <span>

inline constexpr int SkinCount = 58;

// The bytes of skin `SkinNumber` (1 to SkinCount) of SkinCatalogue; empty for
// any other number.
std::span<const unsigned char> SkinPayload(int SkinNumber);
