/*
 * Parses an untyped block of bytes into a skin, or stops at the first fault with an error code.
 * Control runs from the outside in: the header and checksum, then the section table, then the
 * position of each section, and only then the records within. Later steps index the block without
 * testing bounds again because the earlier ones have settled them, so the order must be kept. One
 * generic record loop serves the five known sections, each supplying its own value reader, and the
 * results gather in a single skin that is handed over only when the last section has been read.
 */
#include "kit/skin_reader.h"

#include <algorithm>
#include <set>
#include <vector>

#include "kit/byte_cursor.h"
#include "kit/crc32.h"
#include "kit/skin_format.h"
#include "kit/skin_names.h"

namespace kit {
namespace {

namespace fmt = format;

// The fields stand in their stored order, four bytes each; ReadSectionTable fills them by
// position, so reordering them would mix up the values.
struct SectionEntry {
  std::uint32_t tag, offset, length, count;
};

// Little-endian, assembled byte by byte so that neither the host's byte order nor the pointer's
// alignment matters. These helpers check no bounds; the caller must have done so.
std::uint16_t U16At(const std::uint8_t* p, std::size_t at) { return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8); }
std::uint32_t U32At(const std::uint8_t* p, std::size_t at) {
  return std::uint32_t{p[at]} | std::uint32_t{p[at + 1]} << 8 | std::uint32_t{p[at + 2]} << 16 |
         std::uint32_t{p[at + 3]} << 24;
}
// PNG stores its integers big-endian, unlike the skin around it, so only CheckPng uses this.
std::uint32_t U32BigAt(const std::uint8_t* p, std::size_t at) {
  return std::uint32_t{p[at]} << 24 | std::uint32_t{p[at + 1]} << 16 | std::uint32_t{p[at + 2]} << 8 |
         std::uint32_t{p[at + 3]};
}
// Works because the alignment is a power of two: 33 becomes 36, and 36 stays 36.
std::size_t AlignUp(std::size_t n) { return (n + fmt::kSectionAlignment - 1) & ~(fmt::kSectionAlignment - 1); }
bool AllZero(const std::uint8_t* p, std::size_t from, std::size_t to) {
  return std::all_of(p + from, p + to, [](std::uint8_t b) { return b == 0; });
}

// The length test comes first because the lines after it read fixed offsets within the 32 header
// bytes.
ReadError CheckHeader(const std::uint8_t* data, std::size_t size) {
  if (size < fmt::kHeaderSize) return ReadError::TooShort;
  if (!std::equal(fmt::kMagic.begin(), fmt::kMagic.end(), data)) return ReadError::BadMagic;
  if (data[4] != fmt::kGeneration || data[5] != fmt::kRevision) return ReadError::UnsupportedVersion;
  if (U16At(data, fmt::kHeaderSizeField) != fmt::kHeaderSize || U16At(data, fmt::kFlagsField) != 0 ||
      !AllZero(data, fmt::kReservedField, fmt::kHeaderSize))
    return ReadError::BadHeader;
  // Compared with the caller's size, so a block with bytes missing or appended is refused before
  // the checksum is computed.
  if (U32At(data, fmt::kTotalSizeField) != size) return ReadError::SizeMismatch;
  if (size > fmt::kMaxTotalSize) return ReadError::TooLarge;
  // The header lies outside the sum, since it holds the checksum itself.
  const std::uint32_t crc = Crc32(data + fmt::kHeaderSize, size - fmt::kHeaderSize);
  if (U32At(data, fmt::kChecksumField) != crc) return ReadError::BadChecksum;
  return ReadError::None;
}

ReadError ReadSectionTable(const std::uint8_t* data, std::size_t size, std::vector<SectionEntry>& entries) {
  const std::size_t count = U16At(data, fmt::kSectionCountField);
  if (count == 0 || count > fmt::kMaxSections) return ReadError::BadSectionTable;
  // With at most 8 sections the table ends at byte 160 or earlier, so this sum cannot overflow.
  const std::size_t table_end = fmt::kHeaderSize + count * fmt::kSectionEntrySize;
  if (table_end > size) return ReadError::BadSectionTable;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = fmt::kHeaderSize + i * fmt::kSectionEntrySize;
    entries.push_back({U32At(data, at), U32At(data, at + 4), U32At(data, at + 8), U32At(data, at + 12)});
  }
  return ReadError::None;
}

// The sections lie in table order, each at the next multiple of four after the
// one before, the gaps zero, and the block ends at the multiple of four after
// the last. So no two sections can overlap and no byte goes unaccounted for.
ReadError CheckLayout(const std::uint8_t* data, std::size_t size, const std::vector<SectionEntry>& entries) {
  std::size_t expected = AlignUp(fmt::kHeaderSize + entries.size() * fmt::kSectionEntrySize);
  std::size_t previous_end = fmt::kHeaderSize + entries.size() * fmt::kSectionEntrySize;
  std::set<std::uint32_t> tags;
  for (const auto& entry : entries) {
    // Applies to unknown tags as well, so a tag this reader skips still may not appear twice.
    if (!tags.insert(entry.tag).second) return ReadError::DuplicateSection;
    // Subtracts instead of adding offset and length, which might wrap; the first test ensures that
    // the subtraction itself cannot.
    if (entry.offset > size || entry.length > size - entry.offset) return ReadError::SectionOutOfBounds;
    if (entry.offset != expected || expected > size) return ReadError::SectionMisplaced;
    // By now the offset equals `expected`, which is never below `previous_end`, so the range runs
    // forwards and spans at most three bytes.
    if (!AllZero(data, previous_end, entry.offset)) return ReadError::SectionMisplaced;
    if (entry.count > fmt::kMaxRecordsPerSection) return ReadError::BadRecord;
    previous_end = entry.offset + entry.length;
    expected = AlignUp(previous_end);
  }
  // If the last section ends at byte 158, the block must be 160 bytes long and bytes 158 and 159
  // zero. The size test goes first so that AllZero gets a valid range.
  if (expected != size || !AllZero(data, previous_end, size)) return ReadError::SectionMisplaced;
  // Only the section's presence is required; a palette with no records passes.
  if (!tags.contains(fmt::kPaletteTag)) return ReadError::MissingPalette;
  return ReadError::None;
}

// The length byte can say up to 255; IsValidName then turns down an empty key or one over 40
// characters as BadKey, while a key cut short by the section's end is BadRecord.
ReadError ReadKey(ByteCursor& cursor, std::string& key) {
  std::uint8_t length = 0;
  if (!cursor.ReadU8(length) || !cursor.ReadString(length, key)) return ReadError::BadRecord;
  return IsValidName(key) ? ReadError::None : ReadError::BadKey;
}

ReadError ReadColour(ByteCursor& cursor, Colour& colour) {
  if (!cursor.ReadU8(colour.red) || !cursor.ReadU8(colour.green) || !cursor.ReadU8(colour.blue) ||
      !cursor.ReadU8(colour.alpha))
    return ReadError::BadRecord;
  return ReadError::None;
}

ReadError ReadMetric(ByteCursor& cursor, std::int32_t& value) {
  if (!cursor.ReadI32(value)) return ReadError::BadRecord;
  return value >= -kMetricLimit && value <= kMetricLimit ? ReadError::None : ReadError::BadValue;
}

// All three fields are read before any is judged, so a truncated font reports BadRecord and not
// BadValue.
ReadError ReadFont(ByteCursor& cursor, FontSpec& font) {
  std::uint8_t length = 0;
  if (!cursor.ReadU8(length) || !cursor.ReadString(length, font.families) || !cursor.ReadU16(font.size_tenths) ||
      !cursor.ReadU16(font.weight))
    return ReadError::BadRecord;
  if (!IsValidFamilyList(font.families)) return ReadError::BadValue;
  if (font.size_tenths < fmt::kMinFontTenths || font.size_tenths > fmt::kMaxFontTenths) return ReadError::BadValue;
  // Only whole hundreds pass: 400 is accepted, 450 is not.
  if (font.weight < 100 || font.weight > 900 || font.weight % 100 != 0) return ReadError::BadValue;
  return ReadError::None;
}

// Looks at the signature and the first chunk's header and dimensions, and decodes nothing; the
// pixel data and the later chunks go unexamined. The size test must stay first, as it covers the
// fixed offsets read below it.
ReadError CheckPng(Image& image) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto& png = image.png;
  if (png.size() < fmt::kMinPngSize || !std::equal(kSignature, kSignature + 8, png.begin())) return ReadError::BadImage;
  if (U32BigAt(png.data(), 8) != 13 || !std::equal(png.begin() + 12, png.begin() + 16, "IHDR")) return ReadError::BadImage;
  // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
  // hence offset 16.
  image.width = U32BigAt(png.data(), 16);
  image.height = U32BigAt(png.data(), 20);
  // The side limits are tested before the product, so the 32-bit multiplication cannot wrap: it
  // reaches 1024 * 1024 = 1048576 at most.
  if (image.width == 0 || image.height == 0 || image.width > fmt::kMaxImageSide || image.height > fmt::kMaxImageSide ||
      image.width * image.height > fmt::kMaxImagePixels)
    return ReadError::BadImage;
  return ReadError::None;
}

ReadError ReadImage(ByteCursor& cursor, Image& image) {
  std::uint32_t length = 0;
  const std::uint8_t* bytes = nullptr;
  if (!cursor.ReadU32(length) || !cursor.ReadSpan(length, bytes)) return ReadError::BadRecord;
  image.png.assign(bytes, bytes + length);
  return CheckPng(image);
}

ReadError ReadInfoText(ByteCursor& cursor, std::string& text) {
  std::uint8_t length = 0;
  if (!cursor.ReadU8(length) || !cursor.ReadString(length, text)) return ReadError::BadRecord;
  // The length byte allows 255 but the format stops at 200, so 201 to 255 give BadValue. An empty
  // text is accepted.
  return length <= fmt::kMaxInfoValueLength && IsValidInfoText(text) ? ReadError::None : ReadError::BadValue;
}

// Reads `count` pairs of key and value, with `read_value` parsing and checking the value. The map
// serves to detect duplicates too: emplace refuses a key it already holds.
template <typename Value, typename ReadValue>
ReadError ReadRecords(ByteCursor& cursor, std::uint32_t count, std::map<std::string, Value>& into,
                      ReadValue read_value) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    Value value{};
    if (auto error = ReadKey(cursor, key); error != ReadError::None) return error;
    if (auto error = read_value(cursor, value); error != ReadError::None) return error;
    if (!into.emplace(std::move(key), std::move(value)).second) return ReadError::DuplicateKey;
  }
  // The count and the section's length must agree: bytes left over after the last record are an
  // error, just as running out early is.
  return cursor.AtEnd() ? ReadError::None : ReadError::BadRecord;
}

// The entry must have passed CheckLayout. The cursor gets only this section's bytes, so a record
// with a wrong length cannot run on into the next section.
ReadError ReadSection(const std::uint8_t* data, const SectionEntry& entry, Skin& skin) {
  ByteCursor cursor(data + entry.offset, entry.length);
  switch (entry.tag) {
    case fmt::kInfoTag: return ReadRecords(cursor, entry.count, skin.info, ReadInfoText);
    case fmt::kPaletteTag: return ReadRecords(cursor, entry.count, skin.palette, ReadColour);
    case fmt::kMetricsTag: return ReadRecords(cursor, entry.count, skin.metrics, ReadMetric);
    case fmt::kFontsTag: return ReadRecords(cursor, entry.count, skin.fonts, ReadFont);
    case fmt::kImagesTag: return ReadRecords(cursor, entry.count, skin.images, ReadImage);
    default: return ReadError::None;  // a later revision's section: bounds already checked
  }
}

}  // namespace

ReadResult ReadSkin(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return {ReadError::NoData, {}};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (auto error = CheckHeader(bytes, size); error != ReadError::None) return {error, {}};
  std::vector<SectionEntry> entries;
  if (auto error = ReadSectionTable(bytes, size, entries); error != ReadError::None) return {error, {}};
  if (auto error = CheckLayout(bytes, size, entries); error != ReadError::None) return {error, {}};
  ReadResult result;
  for (const auto& entry : entries) {
    // A failure returns a fresh, empty skin in place of `result`, which may already hold earlier
    // sections.
    if (auto error = ReadSection(bytes, entry, result.skin); error != ReadError::None) return {error, {}};
  }
  return result;
}

// The switch has no default, so a compiler can warn when a new error lacks a text; the line after
// it answers for values outside the enumeration.
const char* Describe(ReadError error) {
  switch (error) {
    case ReadError::None: return "no error";
    case ReadError::NoData: return "no data";
    case ReadError::TooShort: return "shorter than a header";
    case ReadError::BadMagic: return "not a .SHE skin";
    case ReadError::UnsupportedVersion: return "unsupported format version";
    case ReadError::BadHeader: return "malformed header";
    case ReadError::SizeMismatch: return "recorded size differs from the data's";
    case ReadError::TooLarge: return "too large";
    case ReadError::BadChecksum: return "checksum mismatch";
    case ReadError::BadSectionTable: return "malformed section table";
    case ReadError::SectionOutOfBounds: return "section past the end";
    case ReadError::SectionMisplaced: return "section out of place";
    case ReadError::DuplicateSection: return "section twice";
    case ReadError::MissingPalette: return "no palette";
    case ReadError::BadRecord: return "malformed record";
    case ReadError::BadKey: return "malformed name";
    case ReadError::DuplicateKey: return "name twice";
    case ReadError::BadValue: return "value out of range";
    case ReadError::BadImage: return "malformed image";
  }
  return "unknown error";
}

}  // namespace kit
