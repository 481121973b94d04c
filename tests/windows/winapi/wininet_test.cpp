#include "winapi/wininet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/http_server.h"
#include "support/internet_probe.h"
#include "support/program_fetch.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

// The whole request as the server receives it. The system adds Host and
// User-Agent before the caller's lines, and nothing else: no Connection, no
// Cache-Control or Pragma, no Cookie, no Accept-Encoding.
TEST(WinInet, ServerReceivesExactlyTheProgramsRequest) {
  const std::string body = Pattern(1500);
  HttpServer server(Answer(HttpResponse(200, body)));
  const std::string address = server.Address("/yz/0113.txt");
  Fetch fetch("127.0.0.1", server.port(), "/yz/0113.txt");
  EXPECT_TRUE(fetch.Send(HeaderBlockFor(address)));
  EXPECT_EQ(fetch.ReadAll(), body);
  EXPECT_LE(fetch.largest_read, kReadSize);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /yz/0113.txt HTTP/1.1\r\n"
                                  "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" +
                                      "User-Agent: " + kUserAgent + "\r\n" + HeaderBlockFor(address) + "\r\n");
}

TEST(WinInet, ObjectNameCannotSplitTheRequestLine) {
  HttpServer server(Answer(HttpResponse(200, "ok")));
  Fetch fetch("127.0.0.1", server.port(), "/a b\r\nX-Evil: 1\x7f");
  EXPECT_TRUE(fetch.Send(""));
  fetch.ReadAll();
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].substr(0, server.Requests()[0].find("\r\n")),
            "GET /a%20b%0D%0AX-Evil:%201%7F HTTP/1.1");
}

// What the two tests below find missing is there after a fetch without the
// program's flags: the system's Internet layer does keep a cookie and a cache
// entry. The address names the host otherwise, so nothing of it is seen
// below, and what it left is taken away again.
TEST(WinInet, AFetchWithoutTheProgramsFlagsKeepsACookieAndACacheEntry) {
  HttpServer server(Answer(HttpResponse(
      200, "kept", "Set-Cookie: visit=first; Path=/; Max-Age=3600\r\nCache-Control: public, max-age=3600\r\n")));
  const std::string url = "http://localhost:" + std::to_string(server.port()) + "/plain/kept.txt";
  EXPECT_EQ(PlainFetch(url), "kept");
  const std::string cookies = StoredCookies(url);
  const bool cached = HasCacheEntry(url);
  ForgetPlainFetch(url, "visit");
  EXPECT_EQ(cookies, "visit=first");
  EXPECT_TRUE(cached);
  EXPECT_EQ(StoredCookies(url), "") << "the cookie was not taken away again";
  EXPECT_FALSE(HasCacheEntry(url)) << "the cache entry was not taken away again";
}

// A cookie the server sets is neither sent back by the next request nor kept
// for later ones.
TEST(WinInet, CookiesAreNeitherSentNorStored) {
  HttpServer server(Answer(HttpResponse(200, "1", "Set-Cookie: visit=first; Path=/; Max-Age=3600\r\n")));
  EXPECT_EQ(FetchAs(server, "/yz/zxb.txt"), "1");
  EXPECT_EQ(FetchAs(server, "/yz/0113.txt"), "1");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].find("Cookie"), std::string::npos) << requests[1];
  EXPECT_EQ(StoredCookies(server.Address("/yz/0113.txt")), "");
}

// Even a response that asks to be kept for an hour leaves nothing in the
// user's Internet cache.
TEST(WinInet, ResponsesAreNotWrittenToTheCache) {
  HttpServer server(Answer(HttpResponse(200, "cached?", "Cache-Control: public, max-age=3600\r\n")));
  EXPECT_EQ(FetchAs(server, "/yz/zxb.txt"), "cached?");
  EXPECT_FALSE(HasCacheEntry(server.Address("/yz/zxb.txt")));
}

// The server takes the connection and never answers: the send gives up after
// the receive time-out, however long the other two are, and the reads after
// it bring nothing.
TEST(WinInet, SilentServerIsLeftAfterTheReceiveTimeout) {
  HttpServer server([](const std::string&, int) { return Reply{"", true}; });
  Fetch fetch("127.0.0.1", server.port(), "/yz/0113.txt");
  fetch.SetTimeouts(kProgramTimeoutMs, kProgramTimeoutMs, 1000);
  const auto started = Clock::now();
  EXPECT_FALSE(fetch.Send(HeaderBlockFor(server.Address("/yz/0113.txt"))));
  EXPECT_EQ(fetch.ReadAll(), "");
  const auto waited = Clock::now() - started;
  EXPECT_GE(waited, milliseconds(900));
  EXPECT_LT(waited, milliseconds(kProgramTimeoutMs - 3000));
  EXPECT_EQ(server.Connections(), 1);
}

// A body that stops coming ends the read after the receive time-out, with
// the bytes that came before it.
TEST(WinInet, StalledBodyEndsTheReadAfterTheReceiveTimeout) {
  HttpServer server([](const std::string&, int) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nbegun"};
  });
  Fetch fetch("127.0.0.1", server.port(), "/yz/zxb.txt");
  fetch.SetTimeouts(kProgramTimeoutMs, kProgramTimeoutMs, 1000);
  const auto started = Clock::now();
  EXPECT_TRUE(fetch.Send(HeaderBlockFor(server.Address("/yz/zxb.txt"))));
  EXPECT_EQ(fetch.ReadAll(), "begun");
  EXPECT_LT(Clock::now() - started, milliseconds(kProgramTimeoutMs - 3000));
}

// Each of these would reach 127.0.0.1, or another host, if it were pasted
// into an address.
struct HostCase {
  const char* name;
  std::string host;  // PORT stands for the server's port
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

class RejectedHost : public testing::TestWithParam<HostCase> {};

TEST_P(RejectedHost, FailsAsUnresolvedWithoutAnyConnection) {
  HttpServer server(Answer(HttpResponse(200, "reached")));
  std::string host = GetParam().host;
  if (const auto at = host.find("PORT"); at != std::string::npos) host.replace(at, 4, std::to_string(server.port()));
  Fetch fetch(host, server.port());
  ASSERT_NE(fetch.request, nullptr);
  EXPECT_FALSE(fetch.Send(""));
  EXPECT_EQ(LastErrorCode(), ERROR_INTERNET_NAME_NOT_RESOLVED);
  EXPECT_EQ(fetch.ReadAll(), "");
  EXPECT_EQ(server.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RejectedHost,
                         testing::Values(HostCase{"user_info", "evil@127.0.0.1"},
                                         HostCase{"port_then_slash", "127.0.0.1:PORT/"},
                                         HostCase{"with_port", "127.0.0.1:PORT"},
                                         HostCase{"port_then_backslash", "127.0.0.1:PORT\\"},
                                         HostCase{"trailing_space", "127.0.0.1 "},
                                         HostCase{"trailing_line_break", "127.0.0.1\r\n"},
                                         HostCase{"bracketed_address", "[::ffff:127.0.0.1]"},
                                         HostCase{"encoded_colon", "127.0.0.1%3aPORT"},
                                         HostCase{"empty", ""},
                                         HostCase{"control_byte", "127.0.0.1\x01"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule holds for the handles of a refused name only: a plain name made
// after one was closed is sent as usual.
TEST(WinInet, PlainNameAfterARefusedOneIsSent) {
  HttpServer server(Answer(HttpResponse(200, "reached")));
  { Fetch refused("127.0.0.1:" + std::to_string(server.port()), server.port()); }
  Fetch fetch("127.0.0.1", server.port());
  EXPECT_TRUE(fetch.Send(""));
  EXPECT_EQ(fetch.ReadAll(), "reached");
}

}  // namespace
