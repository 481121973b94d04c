#include "winapi/windows/deadline_watch.h"

#include <utility>

namespace wininet {

DeadlineWatch::DeadlineWatch(Clock::time_point deadline, std::function<void()> cancel)
    : cancel_(std::move(cancel)) {
  thread_ = std::thread([this, deadline] { Watch(deadline); });
}

DeadlineWatch::~DeadlineWatch() { Finish(); }

// The cancel runs under the lock: Finish cannot return while it is under
// way, so the caller never uses a handle that is being closed.
void DeadlineWatch::Watch(Clock::time_point deadline) noexcept {
  std::unique_lock lock(mutex_);
  if (finished_.wait_until(lock, deadline, [this] { return done_; })) return;
  done_ = true;
  try {
    cancel_();
  } catch (...) {
    // The handle's close reports nothing; nothing else is done here.
  }
  cancelled_ = true;
}

bool DeadlineWatch::Finish() noexcept {
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
  if (thread_.joinable()) thread_.join();
  return cancelled_;
}

}  // namespace wininet
