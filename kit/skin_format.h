#pragma once
// Layout constants of the .SHE skin format; kit/FORMAT.md describes it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kit::format {

inline constexpr std::array<std::uint8_t, 4> kMagic = {'.', 'S', 'H', 'E'};
inline constexpr std::uint8_t kGeneration = 0x00;
inline constexpr std::uint8_t kRevision = 0x03;

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kSectionEntrySize = 16;
inline constexpr std::size_t kSectionAlignment = 4;

// Header field offsets.
inline constexpr std::size_t kHeaderSizeField = 6;    // u16
inline constexpr std::size_t kTotalSizeField = 8;     // u32
inline constexpr std::size_t kChecksumField = 12;     // u32, CRC-32 of bytes [32, total)
inline constexpr std::size_t kSectionCountField = 16; // u16
inline constexpr std::size_t kFlagsField = 18;        // u16, zero
inline constexpr std::size_t kReservedField = 20;     // 12 zero bytes

// Section tags, four ASCII letters.
inline constexpr std::uint32_t Tag(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
         std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
inline constexpr std::uint32_t kInfoTag = Tag('I', 'N', 'F', 'O');
inline constexpr std::uint32_t kPaletteTag = Tag('P', 'A', 'L', 'T');
inline constexpr std::uint32_t kMetricsTag = Tag('M', 'E', 'T', 'R');
inline constexpr std::uint32_t kFontsTag = Tag('F', 'O', 'N', 'T');
inline constexpr std::uint32_t kImagesTag = Tag('I', 'M', 'G', 'S');

// Limits: anything past them is not a skin but damage or an attack.
inline constexpr std::size_t kMaxTotalSize = 4u << 20;
inline constexpr std::size_t kMaxSections = 8;
inline constexpr std::size_t kMaxRecordsPerSection = 256;
inline constexpr std::size_t kMaxKeyLength = 40;
inline constexpr std::size_t kMaxInfoValueLength = 200;
inline constexpr std::size_t kMaxFamilyLength = 120;
inline constexpr std::uint16_t kMinFontTenths = 40, kMaxFontTenths = 720;
inline constexpr std::uint32_t kMaxImageSide = 1024;
inline constexpr std::uint32_t kMaxImagePixels = 1u << 20;
inline constexpr std::size_t kMinPngSize = 8 + 25 + 12;  // signature, IHDR, IEND

}  // namespace kit::format
