/*
 * Checks kit::ReadSkin against the bytes that kit::WriteSkin makes from one sample skin. The
 * undamaged sample must come back with its image sizes filled in, and a section with an unfamiliar
 * tag must be passed over. A table of damages then drives one parameterised test: each entry edits
 * its own new copy of the sample, reseals it where needed, and names the error that must result.
 * The edits use fixed offsets into the sample, so the sample's names and lengths have to change
 * together with the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "kit/skin_reader.h"
#include "kit/skin_writer.h"
#include "sample_skin.h"

namespace {

using kit::ReadError;
using kit_test::GetU32;
using kit_test::PutU32;
using kit_test::Reseal;
using kit_test::SectionEntry;
using kit_test::SectionStart;
using Bytes = std::vector<std::uint8_t>;

// Written anew on each call, so one test's damage cannot reach another.
Bytes Sample() { return kit::WriteSkin(kit_test::SampleSkin()); }

TEST(SkinReader, ReadsBackWhatWasWritten) {
  const kit::Skin skin = kit_test::SampleSkin();
  const Bytes bytes = kit::WriteSkin(skin);
  // The explicit length of 6 matters: without it the expected string would end at the zero byte
  // after ".SHE".
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 6), std::string(".SHE\0\x03", 6));
  const kit::ReadResult read = kit::ReadSkin(bytes.data(), bytes.size());
  ASSERT_TRUE(read.ok()) << kit::Describe(read.error);
  kit::Skin expected = skin;
  // SampleSkin sets only the PNG bytes of its images. The reader also reports their dimensions, so
  // the expected skin gets them here before the whole structs are compared.
  expected.images["button"].width = 16, expected.images["button"].height = 24;
  expected.images["check"].width = 13, expected.images["check"].height = 13;
  EXPECT_EQ(read.skin, expected);
}

TEST(SkinReader, SkipsASectionOfALaterRevision) {
  Bytes bytes = Sample();
  // The tag is the first four bytes of a table entry, so the METR entry keeps its offset, length
  // and count and only its name becomes unfamiliar.
  std::memcpy(&bytes[static_cast<std::size_t>(SectionEntry(bytes, "METR"))], "ZZZZ", 4);
  Reseal(bytes);
  const kit::ReadResult read = kit::ReadSkin(bytes.data(), bytes.size());
  ASSERT_TRUE(read.ok()) << kit::Describe(read.error);
  EXPECT_TRUE(read.skin.metrics.empty());
  EXPECT_EQ(read.skin.palette.size(), 3u);
}

// One way to spoil a valid skin: apply edits the bytes in place, and expected is the one error the
// reader must give for it.
struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
  ReadError expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage. It makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The tag must be in the sample's table: the -1 for a missing one would turn into a huge index
// here.
std::size_t Entry(const Bytes& b, const char* tag) { return static_cast<std::size_t>(SectionEntry(b, tag)); }

// The first record of the palette is "label.bg": length 8, the name, 4 bytes.
constexpr std::size_t kFirstKeyLength = 0, kFirstKey = 1;

// The checksum covers the bytes from 32 on, so a changed header field such as b[18] needs no new
// one, while flipped_body_bit must keep the old one to be caught by it. Damage to the section
// table or the records is resealed, or the reader would stop at the checksum and not reach the
// check under test.
const Damage kDamages[] = {
    {"cut_to_one_byte", [](Bytes& b) { b.resize(1); }, ReadError::TooShort},
    {"cut_inside_header", [](Bytes& b) { b.resize(31); }, ReadError::TooShort},
    {"cut_inside_table", [](Bytes& b) { b.resize(40); }, ReadError::SizeMismatch},
    {"cut_by_one_byte", [](Bytes& b) { b.pop_back(); }, ReadError::SizeMismatch},
    {"one_byte_more", [](Bytes& b) { b.push_back(0); }, ReadError::SizeMismatch},
    {"wrong_magic", [](Bytes& b) { b[1] = 's'; }, ReadError::BadMagic},
    {"other_revision", [](Bytes& b) { b[5] = 0x02; }, ReadError::UnsupportedVersion},
    {"other_generation", [](Bytes& b) { b[4] = 0x01; }, ReadError::UnsupportedVersion},
    {"header_size_not_32", [](Bytes& b) { b[6] = 33; }, ReadError::BadHeader},
    {"flags_set", [](Bytes& b) { b[18] = 1; }, ReadError::BadHeader},
    {"reserved_byte_set", [](Bytes& b) { b[31] = 1; }, ReadError::BadHeader},
    {"recorded_size_huge", [](Bytes& b) { PutU32(b, 8, 0xFFFFFFFFu); }, ReadError::SizeMismatch},
    {"flipped_body_bit", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }, ReadError::BadChecksum},
    {"no_sections", [](Bytes& b) { b[16] = 0, Reseal(b); }, ReadError::BadSectionTable},
    {"nine_sections", [](Bytes& b) { b[16] = 9, Reseal(b); }, ReadError::BadSectionTable},
    {"count_past_the_limit", [](Bytes& b) { b[16] = 0xFF, b[17] = 0xFF, Reseal(b); }, ReadError::BadSectionTable},
    {"length_past_the_end",
     [](Bytes& b) { PutU32(b, Entry(b, "IMGS") + 8, 0xFFFFFFF0u), Reseal(b); }, ReadError::SectionOutOfBounds},
    {"offset_past_the_end",
     [](Bytes& b) { PutU32(b, Entry(b, "IMGS") + 4, 0x7FFFFFFFu), Reseal(b); }, ReadError::SectionOutOfBounds},
    {"sections_overlap",
     [](Bytes& b) { PutU32(b, Entry(b, "PALT") + 4, GetU32(b, Entry(b, "PALT") + 4) - 4), Reseal(b); },
     ReadError::SectionMisplaced},
    {"gap_between_sections",
     [](Bytes& b) {
       // The start moves 4 bytes on and the length shrinks by 4, so the section still ends where
       // it did. What remains wrong is the hole of 4 bytes in front of it.
       const std::size_t e = Entry(b, "PALT");
       PutU32(b, e + 4, GetU32(b, e + 4) + 4), PutU32(b, e + 8, GetU32(b, e + 8) - 4), Reseal(b);
     },
     ReadError::SectionMisplaced},
    {"section_shorter_than_file",
     [](Bytes& b) { PutU32(b, Entry(b, "IMGS") + 8, GetU32(b, Entry(b, "IMGS") + 8) - 8), Reseal(b); },
     ReadError::SectionMisplaced},
    {"same_tag_twice", [](Bytes& b) { std::memcpy(&b[Entry(b, "METR")], "PALT", 4), Reseal(b); },
     ReadError::DuplicateSection},
    {"no_palette", [](Bytes& b) { std::memcpy(&b[Entry(b, "PALT")], "PALX", 4), Reseal(b); },
     ReadError::MissingPalette},
    {"count_one_more", [](Bytes& b) { PutU32(b, Entry(b, "PALT") + 12, 4), Reseal(b); }, ReadError::BadRecord},
    {"count_one_less", [](Bytes& b) { PutU32(b, Entry(b, "PALT") + 12, 2), Reseal(b); }, ReadError::BadRecord},
    {"count_absurd", [](Bytes& b) { PutU32(b, Entry(b, "FONT") + 12, 0xFFFFFFFFu), Reseal(b); },
     ReadError::BadRecord},
    {"name_with_capital", [](Bytes& b) { b[SectionStart(b, "PALT") + kFirstKey] = 'L', Reseal(b); },
     ReadError::BadKey},
    {"name_empty", [](Bytes& b) { b[SectionStart(b, "PALT") + kFirstKeyLength] = 0, Reseal(b); }, ReadError::BadKey},
    {"name_longer_than_section",
     [](Bytes& b) { b[SectionStart(b, "PALT") + kFirstKeyLength] = 0xFF, Reseal(b); }, ReadError::BadRecord},
    {"name_twice",
     [](Bytes& b) {
       // "title.bg" becomes "label.bg", the name before it.
       const std::size_t second = SectionStart(b, "PALT") + 1 + 8 + 4;
       // The second record starts 13 bytes in, and its name one byte later. Both words have five
       // letters, so the length byte 8 and the ending ".bg" still fit and only the repeated name
       // is wrong.
       std::memcpy(&b[second + 1], "label", 5), Reseal(b);
     },
     ReadError::DuplicateKey},
    {"image_length_past_section",
     [](Bytes& b) { PutU32(b, SectionStart(b, "IMGS") + 1 + 6, 0x00FFFFFFu), Reseal(b); }, ReadError::BadRecord},
    {"image_not_png", [](Bytes& b) { b[SectionStart(b, "IMGS") + 1 + 6 + 4 + 1] = 'J', Reseal(b); },
     ReadError::BadImage},
    {"image_zero_wide",
     [](Bytes& b) { std::fill_n(&b[SectionStart(b, "IMGS") + 1 + 6 + 4 + 16], 4, 0), Reseal(b); },
     ReadError::BadImage},
    {"image_huge",
     [](Bytes& b) { b[SectionStart(b, "IMGS") + 1 + 6 + 4 + 17] = 0x40, Reseal(b); }, ReadError::BadImage},
    {"font_size_absurd",
     [](Bytes& b) {
       // Skips the key length, the key "title", the family length and the 31 characters of the
       // family: 1 + 5 + 1 + 31 = 38. Both bytes of the size become 0xFF, which reads as 65535;
       // the weight follows two bytes further on.
       const std::size_t size_at = SectionStart(b, "FONT") + 1 + 5 + 1 + 31;
       b[size_at] = 0xFF, b[size_at + 1] = 0xFF, Reseal(b);
     },
     ReadError::BadValue},
    {"font_weight_odd",
     [](Bytes& b) { b[SectionStart(b, "FONT") + 1 + 5 + 1 + 31 + 2] = 0xC3, Reseal(b); }, ReadError::BadValue},
    {"font_family_with_quote",
     [](Bytes& b) { b[SectionStart(b, "FONT") + 1 + 5 + 1] = '"', Reseal(b); }, ReadError::BadValue},
    {"metric_absurd",
     [](Bytes& b) { PutU32(b, SectionStart(b, "METR") + 1 + 12, 0x7FFFFFFFu), Reseal(b); }, ReadError::BadValue},
    {"info_bad_utf8",
     [](Bytes& b) { b[SectionStart(b, "INFO") + 1 + 6 + 1] = 0xC0, Reseal(b); }, ReadError::BadValue},
    {"info_control_character",
     [](Bytes& b) { b[SectionStart(b, "INFO") + 1 + 6 + 1] = '\n', Reseal(b); }, ReadError::BadValue},
};

// Carries no state of its own; it only ties the test below to the table.
class DamagedSkin : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSkin, IsRejectedWithItsReason) {
  Bytes bytes = Sample();
  GetParam().apply(bytes);
  const kit::ReadResult read = kit::ReadSkin(bytes.data(), bytes.size());
  EXPECT_EQ(read.error, GetParam().expected) << kit::Describe(read.error);
  // The error alone is not enough: a rejected file must also leave the skin at its default, with
  // nothing kept from sections read before the fault.
  EXPECT_EQ(read.skin, kit::Skin{});
}

// The entry's name becomes part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DamagedSkin, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// A null pointer with a size and a pointer with size zero are each refused as NoData, not as
// TooShort.
TEST(SkinReader, RejectsNullAndEmpty) {
  const Bytes bytes = Sample();
  EXPECT_EQ(kit::ReadSkin(nullptr, 0).error, ReadError::NoData);
  EXPECT_EQ(kit::ReadSkin(nullptr, bytes.size()).error, ReadError::NoData);
  EXPECT_EQ(kit::ReadSkin(bytes.data(), 0).error, ReadError::NoData);
}

// Every prefix of a valid skin is rejected: a short read is never half a skin.
TEST(SkinReader, RejectsEveryTruncation) {
  const Bytes bytes = Sample();
  // Starts at 1 because length 0 is the NoData case above, and stops before the full size, which
  // has to be accepted.
  for (std::size_t length = 1; length < bytes.size(); ++length) {
    // A copy of its own keeps the rest of the sample out of reach: a read past the prefix leaves
    // the vector instead of finding valid bytes.
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(length));
    ASSERT_FALSE(kit::ReadSkin(prefix.data(), prefix.size()).ok()) << "prefix of " << length;
  }
}

}  // namespace
