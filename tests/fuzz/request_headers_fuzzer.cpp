// libFuzzer target for the header block sent with every fetch. The input is
// the address the block is built for.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_ops.h"
#include "fuzz_check.h"
#include "net/request_headers.h"

namespace {

const Text kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const Text kLanguageLine = "Accept-Language: zh-cn\r\n";

bool HoldsLanguageName(const Text& address) {
  return FindText(address, "Accept-Language: ", 1, LetterCase::Ignored) != -1;
}

// Without bytes of 0x80 or above there are no double-byte characters, and a
// plain case-blind search must agree.
bool HoldsLanguageNamePlainly(const Text& address) {
  return LowerAscii(address).find("accept-language: ") != Text::npos;
}

bool HasHighByte(const Text& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Split at "\r\n"; false when a CR or LF stands anywhere else.
bool SplitLines(const Text& block, std::vector<Text>& lines) {
  std::size_t start = 0;
  while (start < block.size()) {
    const std::size_t end = block.find("\r\n", start);
    if (end == Text::npos) return false;
    const Text line = block.substr(start, end - start);
    if (line.find_first_of("\r\n") != Text::npos) return false;
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text address = TextOfInput(data, size);
  const Text block = BuildRequestHeaders(address);

  FUZZ_CHECK(block.find('\0') == Text::npos);
  FUZZ_CHECK(block.size() >= 2 && block.compare(block.size() - 2, 2, "\r\n") == 0);
  FUZZ_CHECK(block.compare(0, kAcceptLine.size(), kAcceptLine) == 0);
  const Text referer = "Referer: " + address + "\r\n";
  FUZZ_CHECK(block.compare(kAcceptLine.size(), referer.size(), referer) == 0);

  const bool language_left_out = HoldsLanguageName(address);
  if (!HasHighByte(address)) FUZZ_CHECK(language_left_out == HoldsLanguageNamePlainly(address));
  const Text expected = kAcceptLine + referer + (language_left_out ? Text() : kLanguageLine);
  FUZZ_CHECK(block == expected);

  if (address.find_first_of("\r\n") == Text::npos) {
    std::vector<Text> lines;
    FUZZ_CHECK(SplitLines(block, lines));
    FUZZ_CHECK(lines.size() == (language_left_out ? 2u : 3u));
    FUZZ_CHECK(lines[0].rfind("Accept: ", 0) == 0);
    FUZZ_CHECK(lines[1].rfind("Referer: ", 0) == 0);
    if (!language_left_out) FUZZ_CHECK(lines[2] == "Accept-Language: zh-cn");
  }
  return 0;
}
