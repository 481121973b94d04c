// The watch that cancels a send held past its deadline, tested as a rule with
// a stand-in for the send. Under Wine (8.0) the real cancel cannot be shown:
// closing the request, its connection or its session from another thread
// leaves Wine's send waiting on a server that drips its status line a byte
// every 4 s until the server stops. On Windows the close ends the send; only
// real Windows shows that.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "winapi/windows/closed_at_deadline.h"
#include "winapi/windows/deadline_watch.h"

namespace {

using wininet::ClosedAtDeadline;
using wininet::DeadlineWatch;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A send the close of its handle ends, as on Windows, or that returns by
// itself after `returns_after`.
class StandInSend {
 public:
  explicit StandInSend(milliseconds returns_after) : returns_after_(returns_after) {}

  void Close() {
    {
      const std::lock_guard lock(mutex_);
      ++closes_;
    }
    closed_.notify_all();
  }
  void Run() {
    std::unique_lock lock(mutex_);
    closed_.wait_for(lock, returns_after_, [this] { return closes_ > 0; });
  }
  int closes() {
    const std::lock_guard lock(mutex_);
    return closes_;
  }

 private:
  milliseconds returns_after_;
  std::mutex mutex_;
  std::condition_variable closed_;
  int closes_ = 0;
};

struct WatchCase {
  const char* name;
  milliseconds deadline_in;   // from the start of the send
  milliseconds send_returns;  // when nothing closes it
  bool cancelled;
  milliseconds longest;  // the send and the watch's end together
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

class WatchedSend : public testing::TestWithParam<WatchCase> {};

TEST_P(WatchedSend, IsClosedOnlyWhenHeldPastItsDeadline) {
  const WatchCase& c = GetParam();
  StandInSend send(c.send_returns);
  const auto started = Clock::now();
  DeadlineWatch watch(started + c.deadline_in, [&] { send.Close(); });
  send.Run();
  EXPECT_EQ(watch.Finish(), c.cancelled);
  const auto took = Clock::now() - started;
  EXPECT_EQ(send.closes(), c.cancelled ? 1 : 0);
  EXPECT_LT(took, c.longest);
  if (c.cancelled) {
    EXPECT_GE(took, c.deadline_in) << "closed before its deadline";
  }
  EXPECT_EQ(watch.Finish(), c.cancelled) << "a second Finish tells otherwise";
  EXPECT_EQ(send.closes(), c.cancelled ? 1 : 0) << "closed twice";
}

INSTANTIATE_TEST_SUITE_P(
    Sends, WatchedSend,
    testing::Values(
        // The watch ends with the send: it does not wait for a far deadline.
        WatchCase{"returns_long_before_the_deadline", milliseconds(60000), milliseconds(100), false,
                  milliseconds(5000)},
        WatchCase{"held_past_the_deadline", milliseconds(500), milliseconds(60000), true, milliseconds(5000)},
        WatchCase{"deadline_already_past", milliseconds(-1000), milliseconds(60000), true, milliseconds(5000)}),
    [](const auto& info) { return std::string(info.param.name); });

// A watch ended before its deadline never closes afterwards.
TEST(DeadlineWatch, EndedWatchNeverCloses) {
  std::atomic<int> closes{0};
  {
    DeadlineWatch watch(Clock::now() + milliseconds(200), [&] { ++closes; });
    EXPECT_FALSE(watch.Finish());
  }
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_EQ(closes, 0);
}

// The core's close of a request closed at its deadline does not reach the
// system again, and a handle the system makes anew with that value is the
// core's to close as any other.
TEST(ClosedAtDeadline, EachIsTakenOnceAndAReusedValueIsForgotten) {
  auto& ledger = ClosedAtDeadline::Instance();
  int first = 0, second = 0;
  ledger.Add(&first);
  ledger.Add(&second);
  EXPECT_TRUE(ledger.Take(&first));
  EXPECT_FALSE(ledger.Take(&first));
  ledger.Reused(&second);
  EXPECT_FALSE(ledger.Take(&second));
}

}  // namespace
