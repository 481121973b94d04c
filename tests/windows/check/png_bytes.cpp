#include "png_bytes.h"

#include "kit/crc32.h"

namespace test_support {
namespace {

// The CRC the skin format uses, which is PNG's: not the decoder's own.
std::uint32_t Crc32(const std::string& bytes) {
  return kit::Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::uint32_t Adler32(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (const unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutBig(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBig(out, Crc32(typed));
}

// A zlib stream of stored blocks (at most 65535 bytes each).
std::string Stored(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
    out.push_back(at + length == raw.size() ? 1 : 0);
    out.push_back(static_cast<char>(length & 0xff));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(~length & 0xff));
    out.push_back(static_cast<char>((~length >> 8) & 0xff));
    out.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  PutBig(out, Adler32(raw));
  return out;
}

}  // namespace

std::string PngOf(unsigned width, unsigned height, const std::vector<Rgba>& pixels, bool with_alpha) {
  std::string header;
  PutBig(header, width);
  PutBig(header, height);
  header += std::string{8, static_cast<char>(with_alpha ? 6 : 2), 0, 0, 0};
  std::string raw;
  for (unsigned y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (unsigned x = 0; x < width; ++x) {
      const Rgba& pixel = pixels[static_cast<std::size_t>(y) * width + x];
      raw += {static_cast<char>(pixel.red), static_cast<char>(pixel.green), static_cast<char>(pixel.blue)};
      if (with_alpha) raw.push_back(static_cast<char>(pixel.alpha));
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Stored(raw));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace test_support
