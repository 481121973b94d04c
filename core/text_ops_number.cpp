// Reading the number at the start of a Text, the way a port text is read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_ops.h"

namespace {

constexpr unsigned char kFullWidthLead = 0xA3;
constexpr unsigned char kFullWidthSpaceByte = 0xA1;
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;  // far past any digit count

// Full-width ASCII forms become ASCII; other characters stay whole.
std::string AsciiFromFullWidth(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsLeadByte(byte) || i + 1 == text.size()) {
      out += static_cast<char>(byte);
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (byte == kFullWidthLead && trail >= 0xA1 && trail <= 0xFE) {
      out += static_cast<char>(trail - 0x80);
    } else if (byte == kFullWidthSpaceByte && trail == kFullWidthSpaceByte) {
      out += ' ';
    } else {
      out += static_cast<char>(byte);
      out += static_cast<char>(trail);
    }
  }
  return out;
}

bool IsSpaceInCLocale(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct DecimalNumber {
  bool negative = false;
  std::string digits;     // integer digits, then fraction digits
  std::int64_t point = 0; // how many of `digits` stand before the decimal point
  std::int64_t exponent = 0;
};

class DecimalReader {
 public:
  explicit DecimalReader(std::string_view text) : text_(text) {}

  std::optional<DecimalNumber> Read() {
    while (More() && IsSpaceInCLocale(Peek())) ++at_;
    DecimalNumber number;
    if (More() && (Peek() == '+' || Peek() == '-')) number.negative = text_[at_++] == '-';
    TakeDigits(number.digits);
    number.point = static_cast<std::int64_t>(number.digits.size());
    if (More() && Peek() == '.') {
      ++at_;
      TakeDigits(number.digits);
    }
    if (number.digits.empty()) return std::nullopt;
    number.exponent = TakeExponent();
    return number;
  }

 private:
  bool More() const { return at_ < text_.size(); }
  char Peek() const { return text_[at_]; }

  void TakeDigits(std::string& digits) {
    while (More() && IsDigit(Peek())) digits += text_[at_++];
  }

  // An exponent counts only with at least one digit; otherwise the 'e' is
  // where the number stops.
  std::int64_t TakeExponent() {
    if (!More() || (Peek() != 'e' && Peek() != 'E')) return 0;
    std::size_t at = at_ + 1;
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
    if (at == text_.size() || !IsDigit(text_[at])) return 0;
    std::int64_t value = 0;
    for (; at < text_.size() && IsDigit(text_[at]); ++at) {
      value = std::min(value * 10 + (text_[at] - '0'), kExponentCap);
    }
    at_ = at;
    return negative ? -value : value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

std::int32_t Saturated(bool negative) {
  return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
}

// Magnitudes from 0.1 to below 1e10 go through a correctly rounded double, as
// strtod would give them; anything smaller truncates to 0 and anything larger
// saturates, so the conversion itself never overflows.
std::int32_t TruncatedToInt32(const DecimalNumber& number) {
  const std::size_t first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const std::size_t last = number.digits.find_last_not_of('0');
  const std::int64_t order = number.point - static_cast<std::int64_t>(first) - 1 + number.exponent;
  if (order < -1) return 0;
  if (order > 9) return Saturated(number.negative);
  const std::string significant = number.digits.substr(first, last - first + 1);
  const std::string form =
      significant + "e" + std::to_string(order + 1 - static_cast<std::int64_t>(significant.size()));
  double value = 0;
  const auto [end, error] = std::from_chars(form.data(), form.data() + form.size(), value);
  if (error != std::errc{} || end != form.data() + form.size()) return 0;
  value = std::trunc(value);
  if (value > std::numeric_limits<std::int32_t>::max()) return Saturated(number.negative);
  const auto magnitude = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(number.negative ? -magnitude : magnitude);
}

}  // namespace

std::int32_t ReadLeadingNumber(const Text& text) {
  const std::optional<DecimalNumber> number = DecimalReader(AsciiFromFullWidth(text)).Read();
  return number ? TruncatedToInt32(*number) : 0;
}
