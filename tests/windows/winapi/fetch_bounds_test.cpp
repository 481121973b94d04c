// The bounds of one fetch, on the system's own Internet functions: a body past
// its size and a fetch past its time give the empty Text, as a server that
// never answers does, whatever the server still sends. The bounds are given
// small here, so that a server dripping bytes outlasts them in seconds; the
// built-in ones are checked as values, and the size with a server that never
// stops.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include <windows.h>

#include "net/fetch.h"
#include "support/http_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDrip(300);
// The dripping and endless servers stop by themselves after this many
// pieces, so that a fetch without bounds shows as a wrong body.
constexpr int kMostPieces = 40;

const std::string kOpenEndedHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

// `piece` again and again, each after `interval`, `times` times in all.
std::function<std::string()> Repeated(std::string piece, milliseconds interval, int times) {
  return [piece, interval, left = times]() mutable {
    if (left-- <= 0) return std::string();
    std::this_thread::sleep_for(interval);
    return piece;
  };
}

HttpServer::Script Dripping() {
  return [](const std::string&, int) { return Reply{kOpenEndedHead, false, false, Repeated("1", kDrip, kMostPieces)}; };
}

// Silent for a while after the answer began, well within the 18 s receive
// time-out.
HttpServer::Script Pausing() {
  return [](const std::string&, int) {
    return Reply{kOpenEndedHead + "1", false, false, Repeated("2", milliseconds(6000), 1)};
  };
}

HttpServer::Script Endless(std::string first = "") {
  return [first](const std::string&, int) {
    return Reply{kOpenEndedHead + first, false, false,
                 Repeated(std::string(64 * 1024, '1'), milliseconds(0), 2 * kMostPieces)};
  };
}

// `head` at once, then silence for well past the small time bound; then the
// server hangs up, so that a fetch that waited for the end shows as a wrong
// text.
HttpServer::Script ThenStall(std::string head) {
  return [head](const std::string&, int) {
    return Reply{kOpenEndedHead + head, false, false, [] {
                   std::this_thread::sleep_for(milliseconds(3000));
                   return std::string();
                 }};
  };
}

// Accepts the request and never answers.
HttpServer::Script Silent() {
  return [](const std::string&, int) { return Reply{"", true}; };
}

// The first request is sent on to a server that never answers: each hop's
// send, not only the first, waits no longer than the fetch has left.
HttpServer::Script RedirectingTo(const HttpServer& silent) {
  const std::string location = silent.Address("/silent");
  return [location](const std::string&, int) {
    return Reply{HttpResponse(302, "moved", "Location: " + location + "\r\n")};
  };
}

HttpServer::Script Answer(std::string body) {
  return [body](const std::string&, int) { return Reply{HttpResponse(200, body)}; };
}

TEST(FetchBound, BuiltInBoundsAreSixtyFourKibibytesAndFourTimeOuts) {
  EXPECT_EQ(kFetchBounds.most_bytes, 64u * 1024u);
  EXPECT_EQ(kFetchBounds.whole, milliseconds(72000));
}

struct BoundCase {
  const char* name;
  HttpServer::Script script;
  std::string expected;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class FetchWithinBounds : public testing::TestWithParam<BoundCase> {};

constexpr FetchBounds kSmallBounds{1000, milliseconds(1500)};

// Each ends within its time bound, plus a read's worth of slack, long before
// the server would have stopped.
TEST_P(FetchWithinBounds, EndsAsTheCaseSays) {
  HttpServer server(GetParam().script);
  const auto started = Clock::now();
  EXPECT_EQ(FetchWebTextWithin(server.Address("/yz/0113.txt"), kSmallBounds), GetParam().expected);
  EXPECT_LT(Clock::now() - started, kSmallBounds.whole + milliseconds(3000));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FetchWithinBounds,
    testing::Values(BoundCase{"dripping_body", Dripping(), ""},
                    BoundCase{"silence_past_the_time", Pausing(), ""},
                    BoundCase{"endless_body", Endless(), ""},
                    BoundCase{"body_at_the_size_bound", Answer(std::string(1000, 'x')), std::string(1000, 'x')},
                    BoundCase{"body_past_the_size_bound", Answer(std::string(1001, 'x')), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The silent servers sit behind no bound but the fetch's: the 18 s time-outs
// alone would hold each send far past it.
TEST(FetchBound, SilentServerEndsAtTheTimeBound) {
  HttpServer silent(Silent());
  HttpServer origin(RedirectingTo(silent));
  for (const HttpServer* server : {&silent, &origin}) {
    const auto started = Clock::now();
    EXPECT_EQ(FetchWebTextWithin(server->Address("/yz/0113.txt"), kSmallBounds), "");
    EXPECT_LT(Clock::now() - started, kSmallBounds.whole + milliseconds(3000))
        << (server == &silent ? "silent server" : "redirection to a silent server");
  }
  EXPECT_EQ(origin.Requests().size(), 1u);
  EXPECT_EQ(silent.Requests().size(), 2u);
}

// A server that drips its status line and head, each byte well within the
// receive time-out, holds the send itself: only the watch that closes the
// request at the deadline ends it, and on Windows the close ends the send
// there and then. Wine (8.0) keeps its send waiting after the close until the
// server has sent the whole head (a watch that closes nothing takes just as
// long there), so under Wine this shows only that a fetch past its time gives
// the empty text rather than the "1" the head brings at last. The cut at the
// deadline is asserted on real Windows alone.
constexpr std::string_view kShortHead = "HTTP/1.0 200 OK\r\n\r\n1";

HttpServer::Script DrippingItsHead() {
  return [](const std::string&, int) {
    return Reply{"", false, false, [left = std::string(kShortHead)]() mutable {
                   if (left.empty()) return std::string();
                   std::this_thread::sleep_for(kDrip);
                   std::string byte = left.substr(0, 1);
                   left.erase(0, 1);
                   return byte;
                 }};
  };
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(FetchBound, HeadDrippedPastTheTimeIsEmpty) {
  HttpServer server(DrippingItsHead());
  const auto started = Clock::now();
  EXPECT_EQ(FetchWebTextWithin(server.Address("/yz/0113.txt"), kSmallBounds), "");
  const auto taken = Clock::now() - started;
  const auto whole_head = kDrip * static_cast<int>(kShortHead.size());
  EXPECT_LT(taken, whole_head + milliseconds(3000));
  if (!UnderWine()) EXPECT_LT(taken, kSmallBounds.whole + milliseconds(3000));
}

// The bounds never change the text a whole read would give: once a zero byte
// has come, the text before it is the answer, however much or however long
// the server still sends. Without one, a text past the built-in size, or a
// fetch cut by the time bound, gives the empty Text.
constexpr FetchBounds kBuiltInSizeShortTime{kFetchBounds.most_bytes, milliseconds(1500)};
const std::size_t kMost = kFetchBounds.most_bytes;

class FetchDecidedByZero : public testing::TestWithParam<BoundCase> {};

TEST_P(FetchDecidedByZero, GivesWhatTheWholeReadWould) {
  HttpServer server(GetParam().script);
  const auto started = Clock::now();
  EXPECT_EQ(FetchWebTextWithin(server.Address("/yz/0113.txt"), kBuiltInSizeShortTime), GetParam().expected);
  EXPECT_LT(Clock::now() - started, kBuiltInSizeShortTime.whole + milliseconds(3000));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FetchDecidedByZero,
    testing::Values(
        BoundCase{"flag_zero_then_200000_bytes", Answer(std::string("1\0", 2) + std::string(200000, 'x')), "1"},
        BoundCase{"flag_zero_then_200000_zero_bytes", Answer("1" + std::string(200001, '\0')), "1"},
        BoundCase{"flag_zero_then_endless", Endless(std::string("1\0", 2)), "1"},
        BoundCase{"flag_zero_then_stall_past_the_time", ThenStall(std::string("1\0", 2)), "1"},
        BoundCase{"flag_then_stall_past_the_time", ThenStall("1"), ""},
        BoundCase{"past_the_size_without_zero", Answer(std::string(kMost + 1, 'x')), ""},
        BoundCase{"zero_right_after_the_size", Answer(std::string(kMost, 'x') + std::string("\0yz", 3)),
                  std::string(kMost, 'x')},
        BoundCase{"zero_one_past_the_size", Answer(std::string(kMost + 1, 'x') + std::string("\0", 1)), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FetchBound, SlowAnswerWithinTheTimeIsWhole) {
  HttpServer server([](const std::string&, int) {
    return Reply{kOpenEndedHead, false, false, Repeated("1", milliseconds(100), 5)};
  });
  EXPECT_EQ(FetchWebTextWithin(server.Address("/yz/0113.txt"), FetchBounds{1000, milliseconds(5000)}), "11111");
}

// The program's own bound: an endless answer ends at 64 KiB, at once.
TEST(FetchBound, EndlessAnswerEndsEmptyWithTheBuiltInBounds) {
  HttpServer server(Endless());
  EXPECT_EQ(FetchWebText(server.Address("/yz/0113.txt")), "");
}

TEST(FetchBound, BodyOfExactlyTheBuiltInSizeIsWhole) {
  const std::string body(kFetchBounds.most_bytes, 'x');
  HttpServer server(Answer(body));
  EXPECT_EQ(FetchWebText(server.Address("/yz/zxb.txt")), body);
}

}  // namespace
