/*
 * Checks how ReadLeadingNumber turns the start of a text into a signed 32-bit integer. One
 * parameterised test body compares the result with the expected value of a row, and four tables
 * supply the rows. The name of a row becomes part of the test name, so within a table it must be
 * unique and hold only letters, digits and underscores; the table's prefix keeps equal names in
 * different tables apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "core/text_ops.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct NumberCase {
  const char* name;
  Text text;
  std::int32_t expected;
};

// GoogleTest finds this through the argument's namespace and shows the row's name in its messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class LeadingNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumber, ReadsDecimalPrefixTruncated) {
  EXPECT_EQ(ReadLeadingNumber(GetParam().text), GetParam().expected);
}

// The exponent is applied before the fraction is dropped: "1234e-2" is 12.34 and gives 12. An
// exponent without digits is ignored, so "1e+x" gives 1.
INSTANTIATE_TEST_SUITE_P(
    Plain, LeadingNumber,
    testing::Values(NumberCase{"digits", "8080", 8080}, NumberCase{"empty", "", 0},
                    NumberCase{"letters", "abc", 0}, NumberCase{"trailing_junk", "80abc", 80},
                    NumberCase{"white_space", " \t\n\v\f\r42", 42}, NumberCase{"plus", "+7", 7},
                    NumberCase{"minus", "-7", -7}, NumberCase{"double_sign", "+-1", 0},
                    NumberCase{"sign_then_space", "- 1", 0}, NumberCase{"fraction", "8080.9", 8080},
                    NumberCase{"negative_fraction", "-8080.9", -8080},
                    NumberCase{"point_first", ".5", 0}, NumberCase{"point_alone", ".", 0},
                    NumberCase{"point_last", "5.", 5}, NumberCase{"exponent", "1e3", 1000},
                    NumberCase{"fraction_exponent", "1.5E1", 15},
                    NumberCase{"negative_exponent", "1234e-2", 12},
                    NumberCase{"exponent_without_digits", "1e", 1},
                    NumberCase{"exponent_sign_without_digits", "1e+x", 1},
                    NumberCase{"second_point_stops", "1.2.3", 1},
                    NumberCase{"leading_zeros", "000081", 81}, NumberCase{"minus_zero", "-0.0", 0},
                    NumberCase{"below_one", "0.999", 0},
                    // Read as a double: this rounds to 1 before it is truncated.
                    NumberCase{"rounds_as_double", "0.99999999999999999999", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Spellings that strtod would accept but that must not count here. "0x1A" ends at the x and gives
// its leading 0, not 26.
INSTANTIATE_TEST_SUITE_P(
    DecimalOnly, LeadingNumber,
    testing::Values(NumberCase{"inf", "inf", 0}, NumberCase{"infinity", "-Infinity", 0},
                    NumberCase{"nan", "nan", 0}, NumberCase{"nan_payload", "NAN(1)", 0},
                    NumberCase{"hex", "0x1A", 0}, NumberCase{"hex_float", "0x1p4", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Values outside the type stop at the nearer limit. The exponent must be weighed together with the
// digits: 1 followed by 400 zeros is beyond a double, yet with e-400 the value is 1.
INSTANTIATE_TEST_SUITE_P(
    Range, LeadingNumber,
    testing::Values(NumberCase{"max", "2147483647", kMax},
                    NumberCase{"max_fraction", "2147483647.9", kMax},
                    NumberCase{"above_max", "2147483648", kMax}, NumberCase{"min", "-2147483648", kMin},
                    NumberCase{"min_fraction", "-2147483648.9", kMin},
                    NumberCase{"below_min", "-2147483649", kMin},
                    NumberCase{"ten_digits", "9999999999", kMax}, NumberCase{"e10", "1e10", kMax},
                    NumberCase{"huge_exponent", "1e99999999999999999999999", kMax},
                    NumberCase{"huge_negative", "-7e400", kMin},
                    NumberCase{"tiny", "1e-99999999999999999999999", 0},
                    NumberCase{"zero_huge_exponent", "0e99999999999", 0},
                    NumberCase{"many_digits", std::string(400, '9'), kMax},
                    NumberCase{"shifted_back", "1" + std::string(400, '0') + "e-400", 1},
                    NumberCase{"shifted_forward", "0." + std::string(400, '0') + "65e402", 65}),
    [](const auto& info) { return std::string(info.param.name); });

// In the 0xA3 rows the trail byte minus 0x80 is the ASCII code: 0xB8 gives 0x38, the digit 8.
// Literals are split before a digit because a hex escape would otherwise swallow it.
INSTANTIATE_TEST_SUITE_P(
    FullWidth, LeadingNumber,
    testing::Values(NumberCase{"digits", "\xA3\xB8\xA3\xB0", 80},
                    NumberCase{"mixed_with_ascii", "1\xA3\xB2" "3", 123},
                    NumberCase{"space", "\xA1\xA1" "81", 81},
                    NumberCase{"minus", "\xA3\xAD\xA3\xB5", -5},
                    NumberCase{"point", "8\xA3\xAE" "9", 8},
                    NumberCase{"exponent", "2\xA3\xE5" "2", 200},
                    NumberCase{"other_character_stops", "8\xD6\xD0" "0", 8},
                    NumberCase{"lone_lead_at_end", "\xA3", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
