/*
 * Table-driven checks of how UrlHostOf, UrlPortOf and UrlPathOf cut one address into host, port
 * and path. Each row goes through all three functions, and its name becomes the test's suffix, so
 * names must be unique within a table and hold only letters, digits and underscores. The rows pin
 * odd results as firmly as plain ones.
 */
#include "net/url.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct AddressCase {
  const char* name;
  Text address;
  Text host;
  std::int32_t port;
  Text path;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AddressCase; failures then show the row's name instead of raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class AddressParts : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressParts, SplitIntoHostPortAndPath) {
  const AddressCase& c = GetParam();
  // Kept so the last check can show that splitting leaves the caller's address as it was, although
  // the host comes back in lower case.
  const Text before = c.address;
  EXPECT_EQ(UrlHostOf(c.address), c.host);
  EXPECT_EQ(UrlPortOf(c.address), c.port);
  EXPECT_EQ(UrlPathOf(c.address), c.path);
  EXPECT_EQ(c.address, before);
}

INSTANTIATE_TEST_SUITE_P(
    Documented, AddressParts,
    testing::Values(AddressCase{"full", "HTTP://Srv:8080/a/B?x=1", "srv", 8080, "/a/B?x=1"},
                    AddressCase{"host_only", "http://srv", "srv", 80, "/"},
                    AddressCase{"host_port", "http://srv:8080", "srv", 8080, "/"},
                    AddressCase{"no_prefix", "srv/a/b", "srv", 80, "/a/b"},
                    AddressCase{"no_prefix_port", "srv:81", "srv", 81, "/"},
                    AddressCase{"path_only", "/a/b", "", 80, "/a/b"},
                    AddressCase{"query_after_host", "http://srv?x=1", "srv?x=1", 80, "/"},
                    AddressCase{"empty_port", "http://srv:/x", "srv", 0, "/x"},
                    AddressCase{"port_then_letters", "http://srv:80abc/x", "srv", 80, "/x"},
                    AddressCase{"port_fraction", "http://srv:8080.9/x", "srv", 8080, "/x"},
                    AddressCase{"prefix_alone", "http://", "", 80, "//"},
                    AddressCase{"other_scheme", "https://srv/x", "https", 0, "//srv/x"},
                    AddressCase{"empty", "", "", 80, "/"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    More, AddressParts,
    testing::Values(
        AddressCase{"mixed_case_prefix", "hTtP://WWW.Example.COM/Yz/ZXB.txt", "www.example.com", 80, "/Yz/ZXB.txt"},
        AddressCase{"user_is_host", "http://user:pw@srv/x", "user", 0, "/x"},
        AddressCase{"user_port_digits", "http://u:81@srv/x", "u", 81, "/x"},
        AddressCase{"empty_host_slash", "http:///x", "", 80, "///x"},
        AddressCase{"fragment_kept", "http://srv/a#Frag", "srv", 80, "/a#Frag"},
        AddressCase{"second_colon", "http://srv:81:82/x", "srv", 81, "/x"},
        AddressCase{"negative_port", "http://srv:-5/x", "srv", -5, "/x"},
        AddressCase{"huge_port", "http://srv:99999999999/x", "srv", 2147483647, "/x"},
        AddressCase{"full_width_port", "http://srv:\xA3\xB8\xA3\xB1/x", "srv", 81, "/x"},
        AddressCase{"full_width_space_port", "http://srv:\xA1\xA1" "82/x", "srv", 82, "/x"},
        // The host "p" also stands in "http"; the search for it starts after
        // the prefix.
        AddressCase{"host_inside_prefix", "http://p/x", "p", 80, "/x"},
        // The trail byte 0x2F of this character is not a slash.
        AddressCase{"trail_slash_in_host", "http://\x81/x/y", "\x81/x", 80, "/y"},
        // A trail byte with a capital letter's code stays as it is.
        AddressCase{"trail_letter_in_host", "http://\xB0" "A.Cn/P", "\xB0" "A.cn", 80, "/P"},
        AddressCase{"double_byte_host", "http://\xD6\xD0\xCE\xC4.com:81/\xC2\xB7", "\xD6\xD0\xCE\xC4.com", 81,
                    "/\xC2\xB7"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
