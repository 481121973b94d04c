/*
 * Reads and writes the ByteArray header one byte at a time, so neither the machine's byte order
 * nor the blob's alignment matters.
 */
#include "core/byte_array.h"

namespace {
std::uint32_t ReadLe32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
void AppendLe32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}
}  // namespace

std::span<const unsigned char> ByteArrayPayload(const unsigned char* blob) {
  if (blob == nullptr) return {};
  // The span points into the blob and copies nothing, so the blob must outlive it and hold the
  // full length its header states.
  return {blob + kByteArrayHeaderSize, ReadLe32(blob + 4)};
}

std::vector<unsigned char> MakeByteArray(std::span<const unsigned char> payload) {
  std::vector<unsigned char> blob;
  blob.reserve(kByteArrayHeaderSize + payload.size());
  AppendLe32(blob, 1);
  // A payload of 300 bytes is written as 2C 01 00 00.
  AppendLe32(blob, static_cast<std::uint32_t>(payload.size()));
  blob.insert(blob.end(), payload.begin(), payload.end());
  return blob;
}
