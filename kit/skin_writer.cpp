/*
 * Serialises a skin into one block laid out as header, section table and section bodies. The
 * bodies are built first, because the table in front of them needs their sizes; the offsets are
 * computed from those sizes, and the bodies then follow with matching padding. The total size and
 * checksum depend on the finished block, so they start as zeros and are patched in last. Values
 * are written as they stand, without the range checks that reading applies.
 */
#include "kit/skin_writer.h"

#include <string>

#include "kit/crc32.h"
#include "kit/skin_format.h"

namespace kit {
namespace {

namespace fmt = format;

// An append-only buffer that writes integers low byte first, whatever the host's byte order.
class ByteSink {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(v >> shift));
  }
  void Bytes(const std::uint8_t* p, std::size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
  // The string may be at most 255 bytes long, since its length has to fit in one byte.
  void Text8(const std::string& s) {  // u8 length, then the bytes
    U8(static_cast<std::uint8_t>(s.size()));
    Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

struct Section {
  std::uint32_t tag;
  std::uint32_t count;
  std::vector<std::uint8_t> body;
};

// A map iterates in key order, so equal skins give identical bytes.
template <typename Value, typename WriteValue>
Section MakeSection(std::uint32_t tag, const std::map<std::string, Value>& records, WriteValue write_value) {
  ByteSink sink;
  for (const auto& [key, value] : records) {
    sink.Text8(key);
    write_value(sink, value);
  }
  return {tag, static_cast<std::uint32_t>(records.size()), std::move(sink.bytes())};
}

std::vector<Section> MakeSections(const Skin& skin) {
  std::vector<Section> sections;
  if (!skin.info.empty())
    sections.push_back(MakeSection(fmt::kInfoTag, skin.info, [](ByteSink& s, const std::string& v) { s.Text8(v); }));
  // Written even when empty, because the reader refuses a skin without a palette section; the
  // other sections are left out when they have no records.
  sections.push_back(MakeSection(fmt::kPaletteTag, skin.palette, [](ByteSink& s, const Colour& c) {
    s.U8(c.red), s.U8(c.green), s.U8(c.blue), s.U8(c.alpha);
  }));
  // Negative numbers go out as two's complement: -1 becomes FF FF FF FF.
  if (!skin.metrics.empty())
    sections.push_back(MakeSection(fmt::kMetricsTag, skin.metrics,
                                   [](ByteSink& s, std::int32_t v) { s.U32(static_cast<std::uint32_t>(v)); }));
  if (!skin.fonts.empty())
    sections.push_back(MakeSection(fmt::kFontsTag, skin.fonts, [](ByteSink& s, const FontSpec& f) {
      s.Text8(f.families), s.U16(f.size_tenths), s.U16(f.weight);
    }));
  if (!skin.images.empty())
    sections.push_back(MakeSection(fmt::kImagesTag, skin.images, [](ByteSink& s, const Image& i) {
      s.U32(static_cast<std::uint32_t>(i.png.size())), s.Bytes(i.png.data(), i.png.size());
    }));
  return sections;
}

void PadToAlignment(ByteSink& sink) {
  while (sink.bytes().size() % fmt::kSectionAlignment != 0) sink.U8(0);
}

void PutU32At(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> WriteSkin(const Skin& skin) {
  const std::vector<Section> sections = MakeSections(skin);
  ByteSink out;
  out.Bytes(fmt::kMagic.data(), fmt::kMagic.size());
  out.U8(fmt::kGeneration), out.U8(fmt::kRevision);
  out.U16(fmt::kHeaderSize);
  out.U32(0);  // total size, filled in below
  out.U32(0);  // checksum, filled in below
  out.U16(static_cast<std::uint16_t>(sections.size()));
  out.U16(0);
  for (int i = 0; i < 12; ++i) out.U8(0);

  // With two sections the table ends at 64; if the first body has 10 bytes it ends at 74, so the
  // second starts at 76. PadToAlignment must produce these same positions in the loop below.
  std::size_t offset = fmt::kHeaderSize + sections.size() * fmt::kSectionEntrySize;
  for (const auto& section : sections) {
    offset = (offset + fmt::kSectionAlignment - 1) & ~(fmt::kSectionAlignment - 1);
    out.U32(section.tag), out.U32(static_cast<std::uint32_t>(offset));
    out.U32(static_cast<std::uint32_t>(section.body.size())), out.U32(section.count);
    offset += section.body.size();
  }
  for (const auto& section : sections) {
    PadToAlignment(out);
    out.Bytes(section.body.data(), section.body.size());
  }
  // The reader expects the block to end on a multiple of four, so the last body is padded too.
  PadToAlignment(out);

  auto& bytes = out.bytes();
  // Both fields are filled only after the final padding, which counts towards the size and the
  // checksum alike.
  PutU32At(bytes, fmt::kTotalSizeField, static_cast<std::uint32_t>(bytes.size()));
  PutU32At(bytes, fmt::kChecksumField, Crc32(bytes.data() + fmt::kHeaderSize, bytes.size() - fmt::kHeaderSize));
  // `bytes` is a reference, so without the move the whole block would be copied.
  return std::move(bytes);
}

}  // namespace kit
