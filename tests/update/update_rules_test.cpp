#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "update/update_check.h"

namespace {

std::string TestName(const std::string& words) {
  std::string name;
  // GoogleTest takes only letters, digits and underscores here, so "one and CR LF" becomes
  // one_and_CR_LF. Without the cast a byte such as 0xA3 could reach isalnum as a negative value,
  // which is undefined.
  for (char c : words) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

struct FlagCase {
  const char* what;
  // A std::string keeps all 6 bytes of the row with a zero byte; a C string would end after the 1.
  std::string flag;
  bool current;
};

class VersionFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(VersionFlagTest, OnlyTheSingleByteOneMeansCurrent) {
  EXPECT_EQ(IsCurrentVersion(GetParam().flag), GetParam().current) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, VersionFlagTest,
    ::testing::Values(FlagCase{"one", "1", true}, FlagCase{"one and CR LF", "1\r\n", false},
                      FlagCase{"one and LF", "1\n", false}, FlagCase{"space before", " 1", false},
                      FlagCase{"space after", "1 ", false}, FlagCase{"leading zero", "01", false},
                      FlagCase{"full-width one", "\xA3\xB1", false},
                      FlagCase{"byte-order mark", "\xEF\xBB\xBF" "1", false}, FlagCase{"empty", "", false},
                      FlagCase{"zero", "0", false}, FlagCase{"two", "2", false},
                      FlagCase{"one then a zero byte", std::string("1\0more", 6), false}),
    [](const auto& info) { return TestName(info.param.what); });

struct AddressCase {
  const char* address;
  bool web;
};

class WebAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, HttpOrHttpsInAnyCaseThenColonSlashSlash) {
  EXPECT_EQ(IsWebAddress(GetParam().address), GetParam().web) << GetParam().address;
}

// The index prefix gives even the empty address, row 13, a usable name: "13_".
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    ::testing::Values(AddressCase{"http://x", true}, AddressCase{"HTTPS://x", true},
                      AddressCase{"hTtP://x/dl\r\n", true}, AddressCase{"https://", true},
                      AddressCase{"http:/x", false}, AddressCase{"http:x", false}, AddressCase{"ftp://x", false},
                      AddressCase{"file:///x", false}, AddressCase{"/usr/bin/xterm", false},
                      AddressCase{"C:\\Windows\\notepad.exe", false}, AddressCase{"javascript:x", false},
                      AddressCase{" http://x", false}, AddressCase{"httpx://x", false},
                      AddressCase{"", false}, AddressCase{"http", false}),
    [](const auto& info) { return TestName(std::to_string(info.index) + "_" + info.param.address); });

}  // namespace
