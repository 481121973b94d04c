/*
 * Builds the sample skin with its PNG images byte by byte, and gives the tests their means of
 * finding and changing fields in a written skin. TinyPng wraps rows of pixels in stored zlib
 * blocks and those in checksummed chunks. The other helpers work on a finished file: SectionEntry
 * searches the table, SectionStart follows the entry to the data, and Reseal comes last, after the
 * edits.
 */
#include "sample_skin.h"

#include <cstring>

#include "kit/crc32.h"

namespace kit_test {
namespace {

// PNG and zlib numbers are big-endian, unlike the skin's own, which GetU32 and PutU32 handle.
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, but the CRC covers type and data, hence the joined copy. IEND
// has length 0 and a CRC over its four letters.
void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  PutBe32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBe32(png, kit::Crc32(typed.data(), typed.size()));
}

// zlib stream of stored (uncompressed) blocks.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs once even for empty input, since the stream needs a final block.
  do {
    // A stored block holds its length in 16 bits, so longer input is split.
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    out.push_back(at + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n)), out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n)), out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  // The order matters: b adds the a just updated. A single zero byte gives a = 1 and b = 1, stored
  // as 0x00010001.
  for (auto byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  PutBe32(out, b << 16 | a);
  return out;
}

}  // namespace

std::vector<std::uint8_t> TinyPng(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  PutBe32(header, width), PutBe32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Chunk(png, "IHDR", header);
  std::vector<std::uint8_t> raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each row starts with a filter byte, 0 for none, so a row of 16 pixels takes 65 bytes.
    raw.push_back(0);
    for (std::uint32_t x = 0; x < width; ++x) raw.insert(raw.end(), {0x20, 0x60, 0xC0, 0xFF});
  }
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", {});
  return png;
}

// Tests count offsets from the first record of a section, such as "label.bg" or "button", so a new
// name that sorts earlier would shift them.
kit::Skin SampleSkin() {
  kit::Skin skin;
  skin.info = {{"name", "Sample 样例"}, {"family", "test"}};
  skin.palette = {{"title.bg", {0x10, 0x20, 0x30, 0xFF}}, {"window.bg", {0xEE, 0xEE, 0xEE, 0xFF}},
                  {"label.bg", {0, 0, 0, 0}}};
  skin.metrics = {{"title.height", 30}, {"button.slice", 4}};
  skin.fonts = {{"title", {"WenQuanYi Micro Hei, sans-serif", 95, 700}}};
  skin.images["button"].png = TinyPng(16, 24);
  skin.images["check"].png = TinyPng(13, 13);
  return skin;
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The top byte is widened to unsigned before its shift, as bit 31 would not fit a signed int.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

long SectionEntry(const std::vector<std::uint8_t>& bytes, const char* tag) {
  const std::size_t count = bytes[16] | bytes[17] << 8;
  for (std::size_t i = 0; i < count; ++i) {
    // Entries of 16 bytes follow the 32-byte header, so the third is at 64.
    const std::size_t at = 32 + 16 * i;
    if (at + 16 <= bytes.size() && std::memcmp(&bytes[at], tag, 4) == 0) return static_cast<long>(at);
  }
  return -1;
}

std::size_t SectionStart(const std::vector<std::uint8_t>& bytes, const char* tag) {
  // The tag must exist, as -1 is not checked for. The offset is at byte 4 of the entry and counts
  // from the start of the file.
  return GetU32(bytes, static_cast<std::size_t>(SectionEntry(bytes, tag)) + 4);
}

// Needs at least 32 bytes. The size field lies outside the checksummed range, so the two writes do
// not depend on each other.
void Reseal(std::vector<std::uint8_t>& bytes) {
  PutU32(bytes, 8, static_cast<std::uint32_t>(bytes.size()));
  PutU32(bytes, 12, kit::Crc32(bytes.data() + 32, bytes.size() - 32));
}

}  // namespace kit_test
