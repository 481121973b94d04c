#pragma once
#include <cstddef>
#include <cstdint>

namespace kit {
// CRC-32 as in zlib and PNG (reflected polynomial 0xEDB88320).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
}  // namespace kit
