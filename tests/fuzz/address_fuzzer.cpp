// libFuzzer target for the address routines and the text operations under
// them. The input is an address; the slices, searches, lower-casing and
// number reading are checked against plain oracles written another way.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "core/text_ops.h"
#include "fuzz_check.h"
#include "net/url.h"

namespace {

// Tests plain byte ranges, so the answer does not hang on the locale as std::isupper would.
bool IsUpper(unsigned char byte) { return byte >= 'A' && byte <= 'Z'; }

// Adds 32 to an ASCII capital ('A' is 65, 'a' is 97) and hands back every other byte, those of
// 0x80 and above included, as it came.
unsigned char Folded(unsigned char byte) { return IsUpper(byte) ? static_cast<unsigned char>(byte + 32) : byte; }

void CheckSlices(const Text& text) {
  const auto length = static_cast<std::int64_t>(text.size());
  // The smallest 64-bit value catches a routine that does arithmetic on the count before testing
  // its sign. The values around the length cover one byte short, exact and one too many.
  for (std::int64_t count : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0},
                             std::int64_t{1}, std::int64_t{7}, length - 1, length, length + 1}) {
    // A count below 1 keeps nothing and one beyond the text keeps the whole: for 5 bytes, a count
    // of 7 gives 5. The upper limit also stops text.size() - kept from wrapping below.
    const std::size_t kept = count < 1 ? 0 : static_cast<std::size_t>(std::min(count, length));
    FUZZ_CHECK(FirstBytes(text, count) == text.substr(0, kept));
    FUZZ_CHECK(LastBytes(text, count) == text.substr(text.size() - kept));
  }
  for (std::int64_t position : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, length,
                                length + 1}) {
    for (std::int64_t count : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, length}) {
      // Positions count from 1, so for "abcd" position 2 and count 3 give substr(1, 3), "bcd". The
      // test must come before the casts: position 0 would turn into a huge offset and make substr
      // throw. A count running past the end needs no case, since substr clips it.
      const bool none = position < 1 || position > length || count < 1;
      const Text expected = none ? Text() : text.substr(static_cast<std::size_t>(position - 1),
                                                        static_cast<std::size_t>(count));
      FUZZ_CHECK(BytesFrom(text, position, count) == expected);
    }
  }
}

// Whether `wanted` stands at byte offset `at` of `text`. `starts` marks the
// characters of `text` as read from `at` on (starts[0] is `at`): a letter that
// starts a character matches its other case when case is ignored; every other
// byte must be equal.
bool StandsAt(const Text& text, std::size_t at, const char* starts, const Text& wanted, bool ignore_case) {
  // The caller must make sure that `wanted` fits into `text` from `at` on; SearchOracle's loop
  // condition does so.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto have = static_cast<unsigned char>(text[at + i]);
    const auto want = static_cast<unsigned char>(wanted[i]);
    // The second byte of a double-byte character can have the value of an ASCII letter. Folding it
    // would make two different characters equal.
    const bool fold = ignore_case && starts[i];
    if (fold ? Folded(have) != Folded(want) : have != want) return false;
  }
  return true;
}

std::int64_t SearchOracle(const Text& text, const Text& wanted, std::int64_t start, bool ignore_case) {
  // The order of these cases is part of the expected result. A start below 1 counts as 1, and a
  // start past the end fails before the empty search is looked at, so an empty text gives -1 even
  // for an empty `wanted`. Otherwise an empty `wanted` is found at 1, whatever the start.
  start = std::max<std::int64_t>(start, 1);
  if (start > static_cast<std::int64_t>(text.size())) return -1;
  if (wanted.empty()) return 1;
  const std::size_t from = static_cast<std::size_t>(start - 1);
  // Characters are read from the start position, not from the first byte of the text. With the
  // bytes B0 A1 2F and start 2, A1 takes 2F with it, so a search for "/" finds nothing.
  const std::string starts = CharacterStarts(text.substr(from));
  // Written as a sum, because text.size() - wanted.size() would wrap when the wanted text is the
  // longer one.
  for (std::size_t i = 0; from + i + wanted.size() <= text.size(); ++i) {
    if (starts[i] && StandsAt(text, from + i, starts.data() + i, wanted, ignore_case)) {
      return static_cast<std::int64_t>(from + i) + 1;
    }
  }
  return -1;
}

void CheckSearch(const Text& text) {
  const auto length = static_cast<std::int64_t>(text.size());
  const std::int64_t at = text.empty() ? 1 : 1 + static_cast<unsigned char>(text[0]) % text.size();
  const std::int64_t count = text.size() < 2 ? 1 : 1 + static_cast<unsigned char>(text[1]) % 8;
  const Text piece = BytesFrom(text, at, count);
  // The lower-cased piece tells the two case modes apart whenever the piece holds capitals.
  for (const Text& wanted : {piece, LowerAscii(piece), Text("/"), Text(":"), Text("http://"), Text()}) {
    for (std::int64_t start : {std::int64_t{-3}, std::int64_t{1}, std::int64_t{2}, std::int64_t{8}, at, length,
                               length + 1}) {
      for (bool ignore : {false, true}) {
        const std::int64_t found =
            FindText(text, wanted, start, ignore ? LetterCase::Ignored : LetterCase::Significant);
        FUZZ_CHECK(found == SearchOracle(text, wanted, start, ignore));
      }
    }
  }
}

void CheckLowerCase(const Text& text) {
  const Text lower = LowerAscii(text);
  // The sizes must agree before the loop, which indexes both texts with the same offset.
  FUZZ_CHECK(lower.size() == text.size());
  const std::string starts = CharacterStarts(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    FUZZ_CHECK(static_cast<unsigned char>(lower[i]) == (starts[i] ? Folded(byte) : byte));
  }
}

// The text with full-width forms made ASCII, when that leaves only bytes that
// can make up a decimal number; strtod reads exactly those the same way.
std::optional<std::string> DecimalOnly(const Text& text) {
  std::string out;
  const std::string starts = CharacterStarts(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Second bytes were already dealt with together with the byte before them.
    if (!starts[i]) continue;
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // A first byte with nothing after it has no ASCII form, so the oracle gives no opinion.
      if (i + 1 == text.size()) return std::nullopt;
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if (byte == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
        // Full-width forms lie 0x80 above their ASCII counterparts in the second byte: A3 B1
        // becomes 0x31, the digit 1.
        byte = static_cast<unsigned char>(trail - 0x80);
      } else if (byte == 0xA1 && trail == 0xA1) {
        byte = ' ';
      } else {
        return std::nullopt;
      }
    }
    // Leaving out the other letters keeps strtod from reading hexadecimal numbers, "inf" or "nan".
    if (std::string_view(" \t\n\v\f\r+-.0123456789eE").find(static_cast<char>(byte)) == std::string_view::npos)
      return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

std::int32_t NumberOracle(const std::string& text) {
  char* end = nullptr;
  const double value = std::trunc(std::strtod(text.c_str(), &end));
  // strtod leaves `end` at the beginning when it found no number.
  if (end == text.c_str()) return 0;
  // The limits are tested on the double, because casting a value outside the 32-bit range is
  // undefined. So "1e999" gives the maximum, while "-2.9" was already cut to -2.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void CheckNumber(const Text& text) {
  // Read before the oracle is asked, so ReadLeadingNumber also runs on texts whose result cannot
  // be compared.
  const std::int32_t read = ReadLeadingNumber(text);
  if (const auto decimal = DecimalOnly(text)) FUZZ_CHECK(read == NumberOracle(*decimal));
}

// What stands between the prefix and the first "/" after it, found by
// walking the characters.
Text HostPart(const Text& address) {
  const bool prefixed = LowerAscii(address.substr(0, 7)) == "http://";
  const std::size_t from = prefixed ? 7 : 0;
  const Text rest = address.substr(std::min(from, address.size()));
  const std::string starts = CharacterStarts(rest);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (starts[i] && rest[i] == '/') return rest.substr(0, i);
  }
  return rest;
}

void CheckAddress(const Text& address) {
  const Text host = UrlHostOf(address);
  const Text part = HostPart(address);
  FUZZ_CHECK(host.size() <= part.size());
  // The host must be the beginning of the host part in lower case; the part itself still has the
  // input's capitals.
  FUZZ_CHECK(host == LowerAscii(part.substr(0, host.size())));
  const std::string starts = CharacterStarts(host);
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (!starts[i]) continue;
    FUZZ_CHECK(!IsUpper(static_cast<unsigned char>(host[i])));
    FUZZ_CHECK(host[i] != ':' && host[i] != '/');
  }
  const std::int32_t port = UrlPortOf(address);
  if (host.size() == part.size()) {
    FUZZ_CHECK(port == 80);  // no colon in the host part
  } else {
    // The byte after the host is the colon, which + 1 skips: "Host:8080" with the host "host"
    // leaves "8080". With nothing after the colon, substr gives an empty text and does not throw.
    FUZZ_CHECK(port == ReadLeadingNumber(part.substr(host.size() + 1)));
  }

  const Text path = UrlPathOf(address);
  FUZZ_CHECK(!path.empty() && path[0] == '/');
  // A path other than "/" must be the literal tail of the address. The sizes are compared first,
  // since the subtraction would wrap for a longer path.
  FUZZ_CHECK(path == "/" || (path.size() <= address.size() &&
                             address.compare(address.size() - path.size(), path.size(), path) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text address = TextOfInput(data, size);
  const Text before = address;
  CheckSlices(address);
  CheckSearch(address);
  CheckLowerCase(address);
  CheckNumber(address);
  CheckAddress(address);
  // Catches a routine that writes into the text it was handed.
  FUZZ_CHECK(address == before);
  return 0;
}
