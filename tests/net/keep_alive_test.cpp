// Connections kept alive from one fetch to the next, as the update check's
// two requests meet them: a server that keeps them, one that closes after
// each answer, and one that closes a kept connection while it is idle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/fetch.h"
#include "support/loopback_server.h"
#include "winapi/linux/wininet_pool.h"
#include "winapi/linux/wininet_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char kPagePath[] = "/yz/zxb.txt";
const char kFlagPath[] = "/yz/0113.txt";

std::string BodyFor(const Exchange& exchange) {
  return exchange.Target() == kFlagPath ? "1" : "http://example.invalid/download\r\n";
}

class KeepAlive : public testing::Test {
 protected:
  // Each test starts from an empty pool.
  void SetUp() override { ASSERT_TRUE(wininet::ConnectionPool::Instance().CloseIdle()); }
  void TearDown() override {
    EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u);
    EXPECT_TRUE(wininet::ConnectionPool::Instance().CloseIdle());
  }

  // The update check's two requests, in its order.
  void FetchBoth(const LoopbackServer& server) {
    EXPECT_EQ(FetchWebText(server.Address(kPagePath)), "http://example.invalid/download\r\n");
    EXPECT_EQ(FetchWebText(server.Address(kFlagPath)), "1");
  }
};

TEST_F(KeepAlive, BothRequestsGoOutOnOneConnection) {
  LoopbackServer server([](Exchange& e) {
    e.Send(HttpResponse(200, BodyFor(e)));
    e.KeepAlive();
  });
  FetchBoth(server);
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(KeepAlive, ServerClosingAfterEachAnswerCostsANewConnectionEach) {
  LoopbackServer server([](Exchange& e) { e.Send(HttpResponse(200, BodyFor(e))); });
  FetchBoth(server);
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Connections(), 2);
}

TEST_F(KeepAlive, ServerSayingCloseIsObeyed) {
  LoopbackServer server([](Exchange& e) {
    e.Send(HttpResponse(200, BodyFor(e), "Connection: close\r\n"));
    e.KeepAlive();  // it would answer again, but the client must not ask
  });
  FetchBoth(server);
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Connections(), 2);
}

TEST_F(KeepAlive, ConnectionClosedWhileIdleIsReplaced) {
  LoopbackServer server([](Exchange& e) {
    e.Send(HttpResponse(200, BodyFor(e)));
    if (e.connection() > 1) e.KeepAlive();
  });  // the first connection closes right after its answer; the client has pooled it
  EXPECT_EQ(FetchWebText(server.Address(kPagePath)), "http://example.invalid/download\r\n");
  server.WaitIdle();
  EXPECT_EQ(FetchWebText(server.Address(kFlagPath)), "1");
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Connections(), 2);
}

// The close reaches the client only after it has sent its second request on
// the kept connection: that request goes out again on a new one.
TEST_F(KeepAlive, ConnectionClosedUnderTheNextRequestIsRetriedOnANewOne) {
  LoopbackServer server([](Exchange& e) {
    if (e.connection() == 1 && e.index() == 2) return;  // hangs up without a word
    e.Send(HttpResponse(200, BodyFor(e)));
    e.KeepAlive();
  });
  FetchBoth(server);
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(server.Connections(), 2);
}

TEST_F(KeepAlive, OtherPortOtherConnection) {
  auto keep = [](Exchange& e) {
    e.Send(HttpResponse(200, BodyFor(e)));
    e.KeepAlive();
  };
  LoopbackServer first(keep);
  LoopbackServer second(keep);
  EXPECT_EQ(FetchWebText(first.Address(kFlagPath)), "1");
  EXPECT_EQ(FetchWebText(second.Address(kFlagPath)), "1");
  EXPECT_EQ(FetchWebText(first.Address(kFlagPath)), "1");
  EXPECT_EQ(first.Connections(), 1);
  EXPECT_EQ(second.Connections(), 1);
  EXPECT_EQ(first.Requests().size(), 2u);
}

// A body left unread cannot be skipped over on a kept connection: the next
// request gets a connection of its own.
TEST_F(KeepAlive, ConnectionOfAnUnfinishedBodyIsNotReused) {
  LoopbackServer server([](Exchange& e) {
    if (e.Target() == "/long") {
      e.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 'x'));
      return e.HoldOpen();
    }
    e.Send(HttpResponse(200, "1"));
    e.KeepAlive();
  });
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", server.port(), "", "", INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/long", "HTTP/1.1", nullptr, nullptr, 0, 0);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  char buffer[100];
  DWORD count = 0;
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 100u);
  InternetCloseHandle(session);

  EXPECT_EQ(FetchWebText(server.Address("/short")), "1");
  EXPECT_EQ(server.Connections(), 2);
}

// Nobody comes back to the layer: the kept connection is closed all the same,
// once it has been idle for the pool's limit.
TEST_F(KeepAlive, IdleConnectionIsClosedAfterAShortWhile) {
  LoopbackServer server([](Exchange& e) {
    e.Send(HttpResponse(200, BodyFor(e)));
    e.KeepAlive();
  });
  EXPECT_EQ(FetchWebText(server.Address(kFlagPath)), "1");
  // The pool's clock starts as the request leaves it, a moment before the
  // fetch returns: allow that moment.
  const auto idle_from = Clock::now();
  const auto slack = milliseconds(250);
  const auto limit = wininet::ConnectionPool::kIdleLimit;
  while (!server.LastClosedByClient() && Clock::now() - idle_from < limit * 2) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_TRUE(server.LastClosedByClient()) << "still open after twice the limit";
  const auto idle_for = *server.LastClosedByClient() - idle_from;
  std::printf("closed after %.2f s idle\n", std::chrono::duration<double>(idle_for).count());
  EXPECT_GE(idle_for, limit - slack);
  EXPECT_LT(idle_for, limit + std::chrono::seconds(2));
}

}  // namespace
