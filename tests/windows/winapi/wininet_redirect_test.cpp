#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/http_server.h"
#include "support/internet_probe.h"
#include "support/program_fetch.h"
#include "winapi/wininet.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kStart[] = "/dir/start";
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;

std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

std::string HostLine(const HttpServer& server) { return "Host: 127.0.0.1:" + std::to_string(server.port()); }

// `text` with DEST standing for the destination server's port.
std::string WithPort(std::string text, const HttpServer& destination) {
  if (const auto at = text.find("DEST"); at != std::string::npos) {
    text.replace(at, 4, std::to_string(destination.port()));
  }
  return text;
}

// Redirects `kStart` with `status` to `location`; answers anything else.
HttpServer::Script RedirectingStart(int status, std::string location) {
  return [status, location](const std::string& request, int) {
    if (request.starts_with("GET " + std::string(kStart) + " ")) {
      return Reply{HttpResponse(status, "moved", "Location: " + location + "\r\n")};
    }
    return Reply{HttpResponse(200, "arrived")};
  };
}

// The next hop is the request the program made, to a new address: the same
// verb, version and lines, in the same order, with only the Host line of
// the server it now goes to.
TEST(WinInetRedirect, NextHopIsTheSameRequestToTheNewAddress) {
  HttpServer destination(Answer(HttpResponse(200, "new place")));
  HttpServer origin(RedirectingStart(302, destination.Address("/new")));
  const std::string address = origin.Address(kStart);
  Fetch fetch("127.0.0.1", origin.port(), kStart);
  EXPECT_TRUE(fetch.Send(HeaderBlockFor(address)));
  EXPECT_EQ(fetch.ReadAll(), "new place");
  ASSERT_EQ(origin.Requests().size(), 1u);
  ASSERT_EQ(destination.Requests().size(), 1u);
  EXPECT_EQ(destination.Requests()[0], "GET /new HTTP/1.1\r\n" + HostLine(destination) + "\r\nUser-Agent: " +
                                           kUserAgent + "\r\n" + HeaderBlockFor(address) + "\r\n");
}

struct FollowedCase {
  const char* name;
  int status;
  std::string location;  // DEST stands for the destination server's port
  bool to_destination;   // else back to the origin
  std::string request_line;
};

void PrintTo(const FollowedCase& c, std::ostream* out) { *out << c.name; }

class FollowedRedirection : public testing::TestWithParam<FollowedCase> {};

TEST_P(FollowedRedirection, ReachesTheResolvedAddress) {
  const FollowedCase& c = GetParam();
  HttpServer destination(Answer(HttpResponse(200, "arrived")));
  HttpServer origin(RedirectingStart(c.status, WithPort(c.location, destination)));
  Fetch fetch("127.0.0.1", origin.port(), kStart);
  EXPECT_TRUE(fetch.Send(HeaderBlockFor(origin.Address(kStart))));
  EXPECT_EQ(fetch.ReadAll(), "arrived");
  const HttpServer& reached = c.to_destination ? destination : origin;
  const std::vector<std::string> requests = reached.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(FirstLine(requests.back()), c.request_line);
  EXPECT_NE(requests.back().find("\r\n" + HostLine(reached) + "\r\n"), std::string::npos) << requests.back();
  EXPECT_EQ(origin.Requests().size() + destination.Requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, FollowedRedirection,
    testing::Values(FollowedCase{"absolute_301", 301, "http://127.0.0.1:DEST/abs?q=1", true, "GET /abs?q=1 HTTP/1.1"},
                    FollowedCase{"scheme_relative_302", 302, "//127.0.0.1:DEST/sr", true, "GET /sr HTTP/1.1"},
                    FollowedCase{"see_other_303", 303, "HTTP://127.0.0.1:DEST/up", true, "GET /up HTTP/1.1"},
                    FollowedCase{"fragment_dropped_307", 307, "http://127.0.0.1:DEST/f#part", true, "GET /f HTTP/1.1"},
                    FollowedCase{"no_path_308", 308, "http://127.0.0.1:DEST", true, "GET / HTTP/1.1"},
                    FollowedCase{"rooted_path", 302, "/rooted", false, "GET /rooted HTTP/1.1"},
                    FollowedCase{"sibling_path", 302, "sibling?x=1", false, "GET /dir/sibling?x=1 HTTP/1.1"},
                    FollowedCase{"space_encoded", 302, "/a b", false, "GET /a%20b HTTP/1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeptCase {
  const char* name;
  std::string response;
  DWORD flags;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

class KeptRedirection : public testing::TestWithParam<KeptCase> {};

// The redirection itself is the answer: its body is read and nothing else
// is asked for.
TEST_P(KeptRedirection, IsTheAnswer) {
  HttpServer server(Answer(GetParam().response));
  Fetch fetch("127.0.0.1", server.port(), kStart, GetParam().flags);
  EXPECT_TRUE(fetch.Send(""));
  EXPECT_EQ(fetch.ReadAll(), "kept");
  EXPECT_EQ(server.Requests().size(), 1u);
}

constexpr DWORD kFollow = INTERNET_FLAG_RELOAD;
INSTANTIATE_TEST_SUITE_P(
    Responses, KeptRedirection,
    testing::Values(KeptCase{"ftp_scheme", HttpResponse(302, "kept", "Location: ftp://127.0.0.1/x\r\n"), kFollow},
                    KeptCase{"mail_scheme", HttpResponse(301, "kept", "Location: mailto:a@127.0.0.1\r\n"), kFollow},
                    KeptCase{"no_location", HttpResponse(302, "kept"), kFollow},
                    KeptCase{"status_300", HttpResponse(300, "kept", "Location: /other\r\n"), kFollow},
                    KeptCase{"no_auto_redirect", HttpResponse(301, "kept", "Location: /other\r\n"),
                             kFollow | INTERNET_FLAG_NO_AUTO_REDIRECT}),
    [](const auto& info) { return std::string(info.param.name); });

class RefusedRedirection : public testing::TestWithParam<const char*> {};

// Each of these names the destination, or another host, in a form that is
// not a plain host name: the send fails as a name that does not resolve,
// and nothing connects to it.
TEST_P(RefusedRedirection, ConnectsNowhere) {
  HttpServer destination(Answer(HttpResponse(200, "reached")));
  HttpServer origin(RedirectingStart(302, WithPort(GetParam(), destination)));
  Fetch fetch("127.0.0.1", origin.port(), kStart);
  EXPECT_FALSE(fetch.Send(""));
  EXPECT_EQ(LastErrorCode(), ERROR_INTERNET_NAME_NOT_RESOLVED);
  EXPECT_EQ(fetch.ReadAll(), "");
  EXPECT_EQ(origin.Requests().size(), 1u);
  EXPECT_EQ(destination.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Locations, RefusedRedirection,
                         testing::Values("http://evil@127.0.0.1:DEST/", "http://127.0.0.1:DEST\\@evil/",
                                         "http://[::ffff:127.0.0.1]:DEST/", "http://127.0.0.1%3aDEST/",
                                         "http://:DEST/", "http://127.0.0.1:DEST:80/", "http://127.0.0.1:99999/",
                                         "http://127.0.0.1:+DEST/"));

// A chain of `hops` redirections, /hop0 to /hop1 and on, ending in an answer.
HttpServer::Script Chain(int hops) {
  return [hops](const std::string& request, int) {
    const int at = std::stoi(request.substr(request.find("/hop") + 4));
    if (at < hops) return Reply{HttpResponse(302, "on", "Location: /hop" + std::to_string(at + 1) + "\r\n")};
    return Reply{HttpResponse(200, "arrived")};
  };
}

TEST(WinInetRedirect, TenRedirectionsAreFollowed) {
  HttpServer server(Chain(10));
  Fetch fetch("127.0.0.1", server.port(), "/hop0");
  EXPECT_TRUE(fetch.Send(""));
  EXPECT_EQ(fetch.ReadAll(), "arrived");
  EXPECT_EQ(server.Requests().size(), 11u);
}

// The eleventh redirection is not followed: the fetch fails and reads
// nothing, whether the chain would have ended or goes round for ever.
TEST(WinInetRedirect, EleventhRedirectionFailsTheFetch) {
  HttpServer server(Chain(11));
  Fetch fetch("127.0.0.1", server.port(), "/hop0");
  EXPECT_FALSE(fetch.Send(""));
  EXPECT_EQ(LastErrorCode(), ERROR_HTTP_REDIRECT_FAILED);
  EXPECT_EQ(fetch.ReadAll(), "");
  EXPECT_EQ(server.Requests().size(), 11u);
}

TEST(WinInetRedirect, RedirectionLoopEndsTheFetch) {
  constexpr int kEscape = 40;  // a layer without a bound ends here rather than never
  HttpServer server([](const std::string&, int index) {
    if (index >= kEscape) return Reply{HttpResponse(200, "escaped")};
    return Reply{HttpResponse(302, "again", "Location: /same\r\n")};
  });
  Fetch fetch("127.0.0.1", server.port(), "/same");
  EXPECT_FALSE(fetch.Send(""));
  EXPECT_EQ(fetch.ReadAll(), "");
  EXPECT_EQ(server.Requests().size(), 11u);
}

// The next hop keeps the program's time-outs: a silent destination is left
// after the receive time-out of the request, not the system's default.
TEST(WinInetRedirect, NextHopKeepsTheReceiveTimeout) {
  HttpServer destination([](const std::string&, int) { return Reply{"", true}; });
  HttpServer origin(RedirectingStart(302, destination.Address("/silent")));
  Fetch fetch("127.0.0.1", origin.port(), kStart);
  fetch.SetTimeouts(kProgramTimeoutMs, kProgramTimeoutMs, 1000);
  const auto started = Clock::now();
  EXPECT_FALSE(fetch.Send(""));
  EXPECT_EQ(fetch.ReadAll(), "");
  const auto waited = Clock::now() - started;
  EXPECT_GE(waited, milliseconds(900));
  EXPECT_LT(waited, milliseconds(kProgramTimeoutMs - 3000));
  EXPECT_EQ(destination.Connections(), 1);
}

}  // namespace
