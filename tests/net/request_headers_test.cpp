#include "net/request_headers.h"

#include <gtest/gtest.h>

namespace {

const Text kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const Text kLanguageLine = "Accept-Language: zh-cn\r\n";

TEST(RequestHeaders, AllThreeLinesInOrder) {
  EXPECT_EQ(BuildRequestHeaders("http://srv/yz/0113.txt"),
            kAcceptLine + "Referer: http://srv/yz/0113.txt\r\n" + kLanguageLine);
}

TEST(RequestHeaders, RefererIsTheAddressAsGiven) {
  const Text address = "HTTP://Srv:81/A b?\xD6\xD0#x";
  EXPECT_EQ(BuildRequestHeaders(address), kAcceptLine + "Referer: " + address + "\r\n" + kLanguageLine);
  EXPECT_EQ(BuildRequestHeaders(""), kAcceptLine + "Referer: \r\n" + kLanguageLine);
}

TEST(RequestHeaders, LanguageLineLeftOutWhenRefererHoldsItInAnyCase) {
  const Text address = "http://srv/?q=ACCEPT-language: x";
  EXPECT_EQ(BuildRequestHeaders(address), kAcceptLine + "Referer: " + address + "\r\n");
}

// The 'A' after 0xB0 is the second byte of a character, so the Referer does
// not hold "Accept-Language: " and the third line is still appended.
TEST(RequestHeaders, LanguageTextInsideDoubleByteCharacterDoesNotCount) {
  const Text address = "http://srv/\xB0" "Accept-Language: x";
  EXPECT_EQ(BuildRequestHeaders(address), kAcceptLine + "Referer: " + address + "\r\n" + kLanguageLine);
}

// The Accept line comes first, so nothing in the address can suppress it, and
// a Referer holding "Referer: " is still appended (the test runs on the block
// built so far, which then holds only the Accept line).
TEST(RequestHeaders, AcceptAndRefererAlwaysPresent) {
  const Text address = "http://srv/Accept: Referer: ";
  EXPECT_EQ(BuildRequestHeaders(address), kAcceptLine + "Referer: " + address + "\r\n" + kLanguageLine);
}

}  // namespace
