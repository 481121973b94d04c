// libFuzzer target for the address handed to the shell: which texts count as
// web addresses, and the encoding that keeps an address one argument on any
// command line. The input is the address, every byte of it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "winapi/windows/shell_address.h"

namespace {

// Bytes that could end or split an argument, or be read in another code page.
bool Unsafe(unsigned char byte) { return byte <= 0x20 || byte >= 0x7F || byte == '"' || byte == '\''; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HttpOracle(std::string_view address) {
  std::string head(address.substr(0, 8));
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return head.starts_with("http://") || head == "https://";
}

// Walks the input and the encoded text side by side: each unsafe byte stands
// as "%" and its two upper-case hex digits, every other byte as itself.
void CheckEncoding(std::string_view address, std::string_view safe) {
  std::size_t at = 0;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (Unsafe(byte)) {
      FUZZ_CHECK(at + 3 <= safe.size() && safe[at] == '%');
      FUZZ_CHECK(HexValue(safe[at + 1]) == byte >> 4 && HexValue(safe[at + 2]) == (byte & 0x0F));
      at += 3;
    } else {
      FUZZ_CHECK(at < safe.size() && safe[at] == c);
      ++at;
    }
  }
  FUZZ_CHECK(at == safe.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(shell::IsHttpAddress(address) == HttpOracle(address));

  const std::string safe = shell::ShellSafeAddress(address);
  for (char c : safe) FUZZ_CHECK(!Unsafe(static_cast<unsigned char>(c)));
  CheckEncoding(address, safe);
  // What is safe stays as it is, and a web address stays one.
  FUZZ_CHECK(shell::ShellSafeAddress(safe) == safe);
  FUZZ_CHECK(shell::IsHttpAddress(safe) == shell::IsHttpAddress(address));
  return 0;
}
