// Connections kept alive from one fetch to the next, as the update check's
// two requests meet them: a server that keeps them, one that closes after
// each answer, and one that closes a kept connection while it is idle; and
// fetches on several threads at once, which the pool serves one at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/fetch.h"
#include "support/loopback_server.h"
#include "winapi/linux/wininet_pool.h"
#include "winapi/linux/wininet_registry.h"

namespace {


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

// A connection idle for longer than the pool's limit is likely dropped by the
// server by now: it is not used again, and the next request closes it.
TEST_F(KeepAlive, ConnectionIdleTooLongIsClosedAndNotReused) {
  LoopbackServer server([](Exchange& e) {
    e.Send(HttpResponse(200, BodyFor(e)));
    e.KeepAlive();
  });
  EXPECT_EQ(FetchWebText(server.Address(kFlagPath)), "1");
  std::this_thread::sleep_for(wininet::ConnectionPool::kIdleLimit + std::chrono::seconds(1));
  EXPECT_EQ(FetchWebText(server.Address(kFlagPath)), "1");
  EXPECT_EQ(server.Connections(), 2);
  for (int i = 0; i < 40 && !server.LastClosedByClient(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(server.LastClosedByClient()) << "the old connection is still open";
}

// libcurl does not support one connection pool used by transfers at the same
// time: the pool is lent to one exchange, and lent again once given back.
TEST(ConnectionPool, IsLentToOneExchangeAtATime) {
  auto& pool = wininet::ConnectionPool::Instance();
  CURLSH* first = pool.Borrow();
  ASSERT_NE(first, nullptr);
  CURLSH* second = pool.Borrow();
  EXPECT_EQ(second, nullptr);
  if (second != nullptr) pool.GiveBack();
  EXPECT_FALSE(pool.CloseIdle()) << "closed while lent";
  pool.GiveBack();
  CURLSH* again = pool.Borrow();
  EXPECT_EQ(again, first);
  if (again != nullptr) pool.GiveBack();
  EXPECT_TRUE(pool.CloseIdle());
}

// Four fetches whose requests are all under way at once (the server answers
// none before it has all four): each is answered, the ones that could not
// have the pool made connections of their own, and the pooled one serves the
// next fetch.
TEST_F(KeepAlive, FetchesAtOnceAreEachAnsweredAndThePoolServesTheNext) {
  constexpr int kAtOnce = 4;
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  bool all_at_once = true;
  LoopbackServer server([&](Exchange& e) {
    if (e.index() == 1) {
      std::unique_lock lock(mutex);
      ++waiting;
      arrived.notify_all();
      if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return waiting >= kAtOnce; })) all_at_once = false;
    }
    e.Send(HttpResponse(200, e.Target()));
    e.KeepAlive();
  });
  std::vector<std::string> bodies(kAtOnce);
  {
    std::vector<std::thread> fetches;
    for (int i = 0; i < kAtOnce; ++i) {
      fetches.emplace_back([&, i] { bodies[i] = FetchWebText(server.Address("/" + std::to_string(i))); });
    }
    for (std::thread& fetch : fetches) fetch.join();
  }
  EXPECT_TRUE(all_at_once) << "the requests did not go out at the same time";
  for (int i = 0; i < kAtOnce; ++i) EXPECT_EQ(bodies[i], "/" + std::to_string(i));
  EXPECT_EQ(server.Connections(), kAtOnce);
  EXPECT_EQ(FetchWebText(server.Address("/next")), "/next");
  EXPECT_EQ(server.Connections(), kAtOnce);
}

}  // namespace
