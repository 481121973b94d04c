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
#include <thread>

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

HttpServer::Script Endless() {
  return [](const std::string&, int) {
    return Reply{kOpenEndedHead, false, false, Repeated(std::string(64 * 1024, '1'), milliseconds(0), 2 * kMostPieces)};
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
