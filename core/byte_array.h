#pragma once
// ByteArray: a counted block of bytes behind an 8-byte header, a little-endian
// 32-bit element count (always 1) and a little-endian 32-bit byte length. The
// embedded kit image and the skins are stored this way. An absent ByteArray and
// the empty one are the same value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::size_t kByteArrayHeaderSize = 8;

// The payload of a ByteArray blob; empty for a null pointer or an empty array.
std::span<const unsigned char> ByteArrayPayload(const unsigned char* blob);

// A ByteArray blob holding a copy of `payload`.
std::vector<unsigned char> MakeByteArray(std::span<const unsigned char> payload);
