/*
 * Checks how addresses are made ready for the shell and which ones are let through at all. A table
 * feeds raw addresses to ShellSafeAddress and compares the encoded text, a list of near misses
 * tries IsHttpAddress, and the last test calls ShellExecuteA itself and looks at the error code it
 * returns.
 */
#include "winapi/shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "winapi/windows/shell_address.h"

namespace {

struct Encoding {
  std::string address;
  std::string handed_over;
};

class ShellAddress : public testing::TestWithParam<Encoding> {};

// What the shell gets is one argument on any command line built from it:
// nothing in it can end the argument or begin another.
TEST_P(ShellAddress, IsEncodedSoItStaysOneArgument) {
  EXPECT_EQ(shell::ShellSafeAddress(GetParam().address), GetParam().handed_over);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShellAddress,
    testing::Values(Encoding{"http://example.com/down/page.html?v=2&x=%41#top", "http://example.com/down/page.html?v=2&x=%41#top"},
                    Encoding{"http://example.com/\r\n", "http://example.com/%0D%0A"},
                    Encoding{"http://x/\" --new-window \"file:///c:/", "http://x/%22%20--new-window%20%22file:///c:/"},
                    Encoding{"http://x/a'b", "http://x/a%27b"},
                    Encoding{"http://x/\ta\vb\fc d", "http://x/%09a%0Bb%0Cc%20d"},
                    Encoding{std::string("http://x/\0y", 11), "http://x/%00y"},
                    Encoding{"http://x/\x1f\x7f", "http://x/%1F%7F"},
                    Encoding{"http://x/\xcf\xc2\xd4\xd8", "http://x/%CF%C2%D4%D8"},  // 下载 in code page 936
                    Encoding{"https://x/^&|<>`$()", "https://x/^&|<>`$()"},
                    Encoding{"", ""}));

// The scheme counts in either case but must begin the text: a leading space or a missing slash is
// enough to fail.
TEST(ShellAddress, OnlyHttpAndHttpsAreWebAddresses) {
  for (const char* web : {"http://x", "https://x", "HTTP://X", "hTtPs://x/y"}) EXPECT_TRUE(shell::IsHttpAddress(web)) << web;
  for (const char* other : {"", "http:/x", "https:x", "ftp://x", "file:///c:/windows/notepad.exe",
                            "C:\\Windows\\notepad.exe", "calc", " http://x", "mailto:a@b", "httpx://x"}) {
    EXPECT_FALSE(shell::IsHttpAddress(other)) << other;
  }
}

// ShellExecuteA reports failure as a small number in its handle result, so the handle is turned
// into an integer to compare with the SE_ERR codes.
std::uintptr_t Open(const char* verb, const char* file) {
  return reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL));
}

// Refused before the shell is asked: nothing is started for them.
TEST(ShellExecute, AnythingButAWebAddressToOpenIsRefused) {
  EXPECT_EQ(Open("open", "C:\\Windows\\notepad.exe"), SE_ERR_NOASSOC);
  EXPECT_EQ(Open("open", "file:///c:/windows/notepad.exe"), SE_ERR_NOASSOC);
  EXPECT_EQ(Open("open", "ftp://x/"), SE_ERR_NOASSOC);
  EXPECT_EQ(Open("print", "http://x/"), SE_ERR_NOASSOC);
  // An absent name has its own code, although an empty text is no web address either.
  EXPECT_EQ(Open("open", ""), SE_ERR_FNF);
  EXPECT_EQ(Open("open", nullptr), SE_ERR_FNF);
}

}  // namespace
