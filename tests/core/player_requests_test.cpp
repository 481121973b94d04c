// The answers to requests for the Flash player's files, the same on both
// platforms, and the paths that must never reach the disk.
#include "core/player_requests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The last four are listed and still must not be served, which shows that being in the bundle is
// not enough: the name has to pass as well.
const std::vector<std::string> kFiles = {"ruffle.js", "core.ruffle.a1.js", "9f0e.wasm", "LICENSE_MIT",
                                         "ruffle.js.map", "con.js", "a.js."};

std::string HeaderOf(const PlayerFileAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.headers) {
    if (key == name) return value;
  }
  return "<none>";
}

// The query and fragment are cut off before the lookup, so "/9f0e.wasm?v=3#x" finds 9f0e.wasm, and
// the leading slash may be missing.
TEST(PlayerRequests, FilesOfTheBundleComeWithTheirTypeAndLeaveForAnyOrigin) {
  const struct {
    std::string_view path, file, type;
  } cases[] = {
      {"/ruffle.js", "ruffle.js", "application/javascript"},
      {"/core.ruffle.a1.js", "core.ruffle.a1.js", "application/javascript"},
      {"/9f0e.wasm", "9f0e.wasm", "application/wasm"},
      {"/9f0e.wasm?v=3#x", "9f0e.wasm", "application/wasm"},
      {"ruffle.js", "ruffle.js", "application/javascript"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const PlayerFileAnswer answer = AnswerPlayerRequest(c.path, kFiles);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.reason, "OK");
    EXPECT_EQ(answer.file, c.file);
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.type);
    EXPECT_EQ(HeaderOf(answer, "Access-Control-Allow-Origin"), "*");
  }
}

// Each of these either names no file of the bundle or could name one outside
// the player's folder on some system; none is answered with a file.
TEST(PlayerRequests, AnythingElseIsNotFoundStillReadableByThePage) {
  // Exactly kLongestPlayerFileName characters, the ".js" included. The path of 'b's below has a
  // name four characters longer than that.
  const std::string long_name = std::string(kLongestPlayerFileName - 3, 'a') + ".js";
  const std::string cases[] = {
      "/",  "", "/LICENSE_MIT", "/ruffle.js.map", "/missing.js", "/RUFFLE.JS", "/con.js", "/a.js.",
      "/" + std::string(long_name.size() + 1, 'b') + ".js",
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const PlayerFileAnswer answer = AnswerPlayerRequest(path, kFiles);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.reason, "Not Found");
    EXPECT_EQ(answer.file, "");
    // Without this header on the 404 too, a page of another origin would see a failed fetch
    // instead of the status.
    EXPECT_EQ(HeaderOf(answer, "Access-Control-Allow-Origin"), "*");
  }
  // The longest name taken is still taken.
  const std::string longest_path = "/" + long_name;
  // Asked of the name check alone: kFiles does not list this name, so the full answer would be
  // 404.
  EXPECT_EQ(PlayerFileNameOf(longest_path), long_name);
}

TEST(PlayerRequests, PathsThatCouldLeaveTheFolderAreRefused) {
  // Dot segments, both slashes, percent escapes, drive letters, stream names, devices with and
  // without an extension, trailing dots and spaces, control and non-ASCII bytes, and a name one
  // character too long. The path ending in a null is built with its length, 11, because a plain
  // literal would stop at the null and give the good name.
  const std::string refused[] = {
      "/../ruffle.js",          "/..",
      "/.",                     "/./ruffle.js",
      "/sub/ruffle.js",         "//ruffle.js",
      "/..\\ruffle.js",         "/sub\\ruffle.js",
      "/%2e%2e%2fruffle.js",    "/..%2fruffle.js",
      "/..%5cruffle.js",        "/%2E%2E/ruffle.js",
      "/ruffle.js%00",          "/C:ruffle.js",
      "/C:/Windows/win.ini",    "/c:\\boot.ini",
      "/ruffle.js:stream",      "/ruffle.js::$DATA",
      "/CON",                   "/con.js",
      "/NUL.wasm",              "/Aux.js",
      "/prn",                   "/COM1.js",
      "/lpt9.wasm",             "/CONIN$",
      "/ruffle.js.",            "/ruffle.js ",
      "/ .js",                  "/.hidden.js",
      std::string("/ruffle\x01.js"), "/青砖.js", std::string("/ruffle.js\0", 11),
      "/" + std::string(kLongestPlayerFileName + 1, 'a'),
  };
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(PlayerFileNameOf(path), std::nullopt);
    // Even a folder that holds a file of that very name does not serve it.
    const std::string name(path.substr(1));
    EXPECT_EQ(AnswerPlayerRequest(path, {name, "ruffle.js"}).status, 404);
  }
}

// A device name counts only as the whole part before the dot, and COM or LPT only with a single
// digit after it: "COM1.js" is refused above, "com10.js" and "com.js" are taken here.
TEST(PlayerRequests, NamesThatLookLikeDevicesButAreNotAreTaken) {
  for (std::string_view name : {"console.js", "com10.js", "lpt.js", "nul_.js", "auxiliary.wasm", "com.js"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PlayerFileNameOf(name), name);
  }
}

// Lines are parted by CRLF with none after the last, and the order is part of what is checked.
TEST(PlayerRequests, HeadersAreLinesForTheEngine) {
  const PlayerFileAnswer answer = AnswerPlayerRequest("/9f0e.wasm", kFiles);
  EXPECT_EQ(answer.HeaderLines(), "Access-Control-Allow-Origin: *\r\nContent-Type: application/wasm");
}

// The slash that ends the base belongs to the match and also begins the path, so the base alone
// gives "/" and the same address without it gives nothing. That slash also keeps out a longer host
// or an added port, which share every character before it. Scheme and host match in any letter
// case.
TEST(PlayerRequests, OnlyAddressesUnderTheBaseHaveAPath) {
  constexpr std::string_view base = "https://ruffle.qingzhuan.example/";
  const struct {
    std::string_view address;
    std::optional<std::string_view> path;
  } cases[] = {
      {"https://ruffle.qingzhuan.example/ruffle.js", "/ruffle.js"},
      {"HTTPS://Ruffle.QingZhuan.Example/x.wasm?a", "/x.wasm?a"},
      {"https://ruffle.qingzhuan.example/", "/"},
      {"https://ruffle.qingzhuan.example", std::nullopt},
      {"https://ruffle.qingzhuan.example.evil.test/ruffle.js", std::nullopt},
      {"https://ruffle.qingzhuan.example:8443/ruffle.js", std::nullopt},
      {"http://ruffle.qingzhuan.example/ruffle.js", std::nullopt},
      {"https://evil.test/https://ruffle.qingzhuan.example/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(PathUnderBase(c.address, base), c.path);
  }
}

}  // namespace
