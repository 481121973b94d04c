#pragma once
// Reads little-endian fields from a block of bytes. Every read is checked
// against the end; a read that does not fit fails and moves nothing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

class ByteCursor {
 public:
  ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return size_ - position_; }
  bool AtEnd() const { return position_ == size_; }

  bool ReadU8(std::uint8_t& value) {
    if (Remaining() < 1) return false;
    value = data_[position_++];
    return true;
  }

  bool ReadU16(std::uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<std::uint16_t>(data_[position_] | data_[position_ + 1] << 8);
    position_ += 2;
    return true;
  }

  bool ReadU32(std::uint32_t& value) {
    if (Remaining() < 4) return false;
    value = std::uint32_t{data_[position_]} | std::uint32_t{data_[position_ + 1]} << 8 |
            std::uint32_t{data_[position_ + 2]} << 16 | std::uint32_t{data_[position_ + 3]} << 24;
    position_ += 4;
    return true;
  }

  bool ReadI32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
  }

  // Points `bytes` at the next `count` bytes, which stay owned by the caller's block.
  bool ReadSpan(std::size_t count, const std::uint8_t*& bytes) {
    if (Remaining() < count) return false;
    bytes = data_ + position_;
    position_ += count;
    return true;
  }

  bool ReadString(std::size_t count, std::string& text) {
    const std::uint8_t* bytes = nullptr;
    if (!ReadSpan(count, bytes)) return false;
    text.assign(reinterpret_cast<const char*>(bytes), count);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace kit
