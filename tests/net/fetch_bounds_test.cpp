// The bounds of one fetch: a body past its size and a fetch past its time
// give the empty Text, as a server that never answers does, whatever the
// server still sends. The bounds are given small here, so that a server
// dripping bytes outlasts them in seconds; the built-in ones are checked
// as values, and the size with a server that never stops.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "net/fetch.h"
#include "support/loopback_server.h"
#include "winapi/linux/wininet_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDrip(300);
// Long enough for a fetch without a bound of its own to show it: the
// dripping servers below stop by themselves after this.
constexpr milliseconds kDripFor(12000);

const std::string kOpenEndedHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

// Sends `piece` every `interval` until `how_long` has passed or the client
// has gone.
void Drip(Exchange& exchange, const std::string& piece, milliseconds interval, milliseconds how_long) {
  const auto until = Clock::now() + how_long;
  while (Clock::now() < until && exchange.Send(piece)) std::this_thread::sleep_for(interval);
}

LoopbackServer::Script DrippingBody() {
  return [](Exchange& exchange) {
    exchange.Send(kOpenEndedHead);
    Drip(exchange, "1", kDrip, kDripFor);
  };
}

// The status line comes, then the headers byte by byte and never their end.
LoopbackServer::Script DrippingHeaders() {
  return [](Exchange& exchange) {
    exchange.Send("HTTP/1.1 200 OK\r\nX-Slow: ");
    Drip(exchange, "a", kDrip, kDripFor);
  };
}

// Silent for a while after the answer began, each silence well within the
// 18 s receive time-out.
LoopbackServer::Script PausingBody() {
  return [](Exchange& exchange) {
    exchange.Send(kOpenEndedHead + "1");
    std::this_thread::sleep_for(milliseconds(6000));
    exchange.Send("2");
  };
}

LoopbackServer::Script Endless(std::string first = "") {
  return [first](Exchange& exchange) {
    const std::string block(16 * 1024, '1');
    if (!exchange.Send(kOpenEndedHead + first)) return;
    // Stops by itself, so that a fetch without bounds shows as a wrong body.
    const auto until = Clock::now() + kDripFor;
    for (int sent = 0; sent < 2048 && Clock::now() < until && exchange.Send(block); ++sent) {
    }
  };
}

LoopbackServer::Script Answer(std::string body) {
  return [body](Exchange& exchange) { exchange.Send(HttpResponse(200, body)); };
}

class FetchBound : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u); }
};

TEST_F(FetchBound, BuiltInBoundsAreSixtyFourKibibytesAndFourTimeOuts) {
  EXPECT_EQ(kFetchBounds.most_bytes, 64u * 1024u);
  EXPECT_EQ(kFetchBounds.whole, milliseconds(72000));
}

struct BoundCase {
  const char* name;
  LoopbackServer::Script script;
  std::string expected;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class FetchWithinBounds : public FetchBound, public testing::WithParamInterface<BoundCase> {};

constexpr FetchBounds kSmallBounds{1000, milliseconds(1500)};

// Each ends within its time bound, plus a read's worth of slack, long before
// the server would have stopped.
TEST_P(FetchWithinBounds, EndsAsTheCaseSays) {
  LoopbackServer server(GetParam().script);
  const auto started = Clock::now();
  EXPECT_EQ(FetchWebTextWithin(server.Address("/yz/0113.txt"), kSmallBounds), GetParam().expected);
  EXPECT_LT(Clock::now() - started, kSmallBounds.whole + milliseconds(3000));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FetchWithinBounds,
    testing::Values(BoundCase{"dripping_body", DrippingBody(), ""},
                    BoundCase{"dripping_headers", DrippingHeaders(), ""},
                    BoundCase{"silence_past_the_time", PausingBody(), ""},
                    BoundCase{"endless_body", Endless(), ""},
                    BoundCase{"body_at_the_size_bound", Answer(std::string(1000, 'x')), std::string(1000, 'x')},
                    BoundCase{"body_past_the_size_bound", Answer(std::string(1001, 'x')), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The bounds never change the text a whole read would give: once a zero byte
// has come, the text before it is the answer, however much or however long
// the server still sends. Without one, a text past the built-in size, or a
// fetch cut by the time bound, gives the empty Text.
constexpr FetchBounds kBuiltInSizeShortTime{kFetchBounds.most_bytes, milliseconds(1500)};
const std::size_t kMost = kFetchBounds.most_bytes;

// `head` at once, then silence until the server stops.
LoopbackServer::Script ThenStall(std::string head) {
  return [head](Exchange& exchange) {
    if (exchange.Send(kOpenEndedHead + head)) exchange.HoldOpen();
  };
}

class FetchDecidedByZero : public FetchBound, public testing::WithParamInterface<BoundCase> {};

TEST_P(FetchDecidedByZero, GivesWhatTheWholeReadWould) {
  LoopbackServer server(GetParam().script);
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

// A slow but honest answer within the bounds is whole.
TEST_F(FetchBound, SlowAnswerWithinTheTimeIsWhole) {
  LoopbackServer server([](Exchange& exchange) {
    exchange.Send(kOpenEndedHead);
    for (int i = 0; i < 5 && exchange.Send("1"); ++i) std::this_thread::sleep_for(milliseconds(100));
  });
  EXPECT_EQ(FetchWebTextWithin(server.Address("/yz/0113.txt"), FetchBounds{1000, milliseconds(5000)}), "11111");
}

// The program's own bound: an endless answer ends at 64 KiB, at once.
TEST_F(FetchBound, EndlessAnswerEndsEmptyWithTheBuiltInBounds) {
  LoopbackServer server(Endless());
  const auto started = Clock::now();
  EXPECT_EQ(FetchWebText(server.Address("/yz/0113.txt")), "");
  EXPECT_LT(Clock::now() - started, kDripFor / 2);
}

TEST_F(FetchBound, BodyOfExactlyTheBuiltInSizeIsWhole) {
  const std::string body(kFetchBounds.most_bytes, 'x');
  LoopbackServer server(Answer(body));
  EXPECT_EQ(FetchWebText(server.Address("/yz/zxb.txt")), body);
}

}  // namespace
