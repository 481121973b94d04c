/*
 * Checks the functions that cut, search and lower-case text held as bytes. Cutting and searching
 * are driven by tables, lower-casing by one plain test. Positions count from 1, and a search
 * without a match gives -1. Cutting counts bare bytes, while searching and lower-casing step over
 * double-byte characters whole, so a trail byte that equals an ASCII code is neither matched nor
 * changed.
 */
#include "core/text_ops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// A double-byte character whose trail byte has the code of 'A'.
const Text kTrailA = "\xB0" "A";
// One whose trail byte has the code of 'a'.
const Text kTrailLowerA = "\xB0" "a";

// One row drives all three functions with the same text and count, so their treatment of odd
// counts can be compared side by side.
struct SliceCase {
  const char* name;
  Text text;
  std::int64_t position;  // FirstBytes/LastBytes ignore it
  std::int64_t count;
  Text first, last, from;
};

void PrintTo(const SliceCase& c, std::ostream* out) { *out << c.name; }

class Slices : public testing::TestWithParam<SliceCase> {};

TEST_P(Slices, TakeTheRightBytes) {
  const SliceCase& c = GetParam();
  EXPECT_EQ(FirstBytes(c.text, c.count), c.first);
  EXPECT_EQ(LastBytes(c.text, c.count), c.last);
  EXPECT_EQ(BytesFrom(c.text, c.position, c.count), c.from);
}

// A position below 1 gives an empty text instead of being moved to the start, as FindText does
// with its start. With position 2 and count 3, "abcdef" gives bytes 2 to 4, "bcd". In huge_count,
// position plus count does not fit in 64 bits, so the end cannot be found by simply adding them.
INSTANTIATE_TEST_SUITE_P(
    Table, Slices,
    testing::Values(SliceCase{"middle", "abcdef", 2, 3, "abc", "def", "bcd"},
                    SliceCase{"count_past_end", "abc", 2, 10, "abc", "abc", "bc"},
                    SliceCase{"zero_count", "abc", 1, 0, "", "", ""},
                    SliceCase{"negative_count", "abc", 1, -4, "", "", ""},
                    SliceCase{"position_zero", "abc", 0, 2, "ab", "bc", ""},
                    SliceCase{"position_negative", "abc", -3, 2, "ab", "bc", ""},
                    SliceCase{"position_last", "abc", 3, 2, "ab", "bc", "c"},
                    SliceCase{"position_beyond", "abc", 4, 2, "ab", "bc", ""},
                    SliceCase{"empty_text", "", 1, 3, "", "", ""},
                    SliceCase{"huge_count", "abc", 1, INT64_MAX, "abc", "abc", "abc"},
                    // Bytes are bytes: a double-byte character may be cut.
                    SliceCase{"cuts_characters", "\xD6\xD0\xCE\xC4", 2, 2, "\xD6\xD0", "\xCE\xC4",
                              "\xD0\xCE"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FindCase {
  const char* name;
  Text text, wanted;
  std::int64_t start;
  LetterCase letter_case;
  // Counted from the beginning of the text, not from start: searching "a/b/c" from 3 gives 4.
  std::int64_t expected;
};

void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

class Find : public testing::TestWithParam<FindCase> {};

TEST_P(Find, GivesFirstMatchOnACharacterBoundary) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindText(c.text, c.wanted, c.start, c.letter_case), c.expected);
}

constexpr auto kExact = LetterCase::Significant;
constexpr auto kFold = LetterCase::Ignored;

// An empty wanted text gives 1, whatever the start, as long as the start lies within the text;
// past the end, or in an empty text, it gives -1. In accept_after_lead the byte 0xB0 takes the A
// as its trail byte, leaving only "ccept: " to search. A lead byte with nothing after it stands as
// a character of its own. The codes of [ and { differ by 0x20, just as upper and lower case do, so
// folding must check for letters first.
INSTANTIATE_TEST_SUITE_P(
    Table, Find,
    testing::Values(
        FindCase{"first_of_two", "a/b/c", "/", 1, kExact, 2},
        FindCase{"from_start_on_match", "a/b/c", "/", 2, kExact, 2},
        FindCase{"from_after_match", "a/b/c", "/", 3, kExact, 4},
        FindCase{"none", "abc", "/", 1, kExact, -1},
        FindCase{"start_zero_is_one", "/ab", "/", 0, kExact, 1},
        FindCase{"start_negative_is_one", "/ab", "/", -5, kExact, 1},
        FindCase{"start_past_end", "ab/", "/", 4, kExact, -1},
        FindCase{"start_on_last_byte", "ab/", "/", 3, kExact, 3},
        FindCase{"wanted_longer_than_rest", "abcd", "cde", 1, kExact, -1},
        FindCase{"empty_in_text", "abc", "", 2, kExact, 1},
        FindCase{"empty_at_last_byte", "abc", "", 3, kExact, 1},
        FindCase{"empty_past_end", "abc", "", 4, kExact, -1},
        FindCase{"empty_in_empty", "", "", 1, kExact, -1},
        FindCase{"in_empty", "", "a", 1, kExact, -1},
        FindCase{"case_matters", "ABC", "b", 1, kExact, -1},
        FindCase{"case_folded", "ABC", "b", 1, kFold, 2},
        FindCase{"folded_both_ways", "accept: x", "ACCEPT: ", 1, kFold, 1},
        FindCase{"only_letters_fold", "[", "{", 1, kFold, -1},
        // 'A' here is the second byte of a character, never a match of its own.
        FindCase{"trail_letter_skipped", kTrailA + "A", "A", 1, kExact, 3},
        FindCase{"trail_letter_skipped_folded", kTrailA + "a", "a", 1, kFold, 3},
        FindCase{"trail_only", kTrailA, "A", 1, kFold, -1},
        FindCase{"trail_not_folded", kTrailA, kTrailLowerA, 1, kFold, -1},
        FindCase{"double_byte_whole", "x" + kTrailA + "y", kTrailA, 1, kFold, 2},
        FindCase{"slash_after_character", "\xD6\xD0/x", "/", 1, kExact, 3},
        // Trail byte 0x2F is '/' in ASCII; it is not a slash inside a character.
        FindCase{"trail_slash_skipped", "\x81/x/", "/", 1, kExact, 4},
        FindCase{"lead_at_end", "ab\x81", "\x81", 1, kExact, 3},
        FindCase{"accept_after_lead", "\xB0" "Accept: ", "Accept: ", 1, kFold, -1},
        FindCase{"accept_after_character", "\xB0\xA1" "Accept: ", "accept: ", 1, kFold, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The characters @ and [ sit directly before A and after Z, so they catch a range that is one too
// wide. In the third check the first Z follows a complete pair and is lowered, while the last one
// belongs to 0xD0 and stays. A lone lead byte at the end is kept.
TEST(LowerAscii, FoldsOnlyAsciiLettersOutsideDoubleByteCharacters) {
  EXPECT_EQ(LowerAscii("HTTP://Srv:80/A_Z[@]"), "http://srv:80/a_z[@]");
  EXPECT_EQ(LowerAscii(kTrailA + "A" + kTrailA), kTrailA + "a" + kTrailA);
  EXPECT_EQ(LowerAscii("\xC3\xC0" "Z\xD0Z"), "\xC3\xC0" "z\xD0Z");
  EXPECT_EQ(LowerAscii(""), "");
  EXPECT_EQ(LowerAscii("Q\x81"), "q\x81");
}

}  // namespace
