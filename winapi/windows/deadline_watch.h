#pragma once
// A blocking call of the system, watched against a deadline from a thread of
// its own. A send held by a server that drips its status line and headers
// waits as long as each byte comes within the receive time-out: the one
// cancel the system documents for such a call is closing its handle from
// another thread. The watch does that at the deadline, and only while the
// call is under way.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace wininet {

class DeadlineWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts watching; `cancel` runs at most once, on the watch's thread, when
  // `deadline` comes before Finish. Throws when no thread can be started.
  DeadlineWatch(Clock::time_point deadline, std::function<void()> cancel);
  ~DeadlineWatch();
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // Ends the watch once the call has returned; when it returns, `cancel` has
  // either run to its end or never will. True when it ran.
  bool Finish() noexcept;

 private:
  void Watch(Clock::time_point deadline) noexcept;

  std::function<void()> cancel_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  bool cancelled_ = false;
  std::thread thread_;
};

}  // namespace wininet
