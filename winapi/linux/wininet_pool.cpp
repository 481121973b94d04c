#include "winapi/linux/wininet_pool.h"

#include <utility>

namespace wininet {

namespace {

template <class Value>
bool Set(CURLSH* share, CURLSHoption option, Value value) {
  return curl_share_setopt(share, option, value) == CURLSHE_OK;
}

}  // namespace

// libcurl starts before the pool exists, so it stops only after the pool has
// closed its connections.
ConnectionPool::ConnectionPool() { CurlReady(); }

ConnectionPool::~ConnectionPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    if (members_ > 0) share_.release();  // still named by a live handle: left to the end of the process
  }
  idle_changed_.notify_all();
  if (closer_.joinable()) closer_.join();
}

ConnectionPool& ConnectionPool::Instance() {
  static ConnectionPool pool;
  return pool;
}

CURLSH* ConnectionPool::Join() {
  const std::lock_guard lock(mutex_);
  idle_clock_running_ = false;
  if (!share_) share_ = MakeShare();
  if (!share_) return nullptr;
  ++members_;
  return share_.get();
}

void ConnectionPool::Leave() noexcept {
  const std::lock_guard lock(mutex_);
  if (members_ > 0 && --members_ == 0) StartIdleClock();
}

bool ConnectionPool::CloseIdle() noexcept {
  const std::lock_guard lock(mutex_);
  return CloseShareLocked();
}

bool ConnectionPool::CloseShareLocked() noexcept {
  if (members_ > 0) return false;
  idle_clock_running_ = false;
  if (share_ && curl_share_cleanup(share_.get()) != CURLSHE_OK) return false;
  share_.release();
  return true;
}

// The closer is a thread of its own so that idle connections close on time
// whether or not the caller's thread ever comes back to the layer. It touches
// the share only while no request is a member, under the pool's lock, which
// every request takes to join.
void ConnectionPool::StartIdleClock() noexcept {
  if (!share_) return;
  idle_clock_running_ = true;
  idle_since_ = Clock::now();
  if (!closer_.joinable()) {
    try {
      closer_ = std::thread([this] { CloseWhenIdleLong(); });
    } catch (...) {
      return;  // no closer: idle connections then wait for the next request or the end
    }
  }
  idle_changed_.notify_all();
}

void ConnectionPool::CloseWhenIdleLong() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!idle_clock_running_) {
      idle_changed_.wait(lock);
      continue;
    }
    const Clock::time_point due = idle_since_ + kIdleLimit;
    if (Clock::now() >= due) {
      CloseShareLocked();
      continue;
    }
    idle_changed_.wait_until(lock, due);
  }
}

ShareHandle ConnectionPool::MakeShare() {
  using LockCallback = void (*)(CURL*, curl_lock_data, curl_lock_access, void*);
  using UnlockCallback = void (*)(CURL*, curl_lock_data, void*);
  ShareHandle share(curl_share_init());
  const bool ok = share && Set(share.get(), CURLSHOPT_LOCKFUNC, static_cast<LockCallback>(&ConnectionPool::Lock)) &&
                  Set(share.get(), CURLSHOPT_UNLOCKFUNC, static_cast<UnlockCallback>(&ConnectionPool::Unlock)) &&
                  Set(share.get(), CURLSHOPT_USERDATA, static_cast<void*>(this)) &&
                  Set(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) &&
                  Set(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return ok ? std::move(share) : nullptr;
}

// Requests may come from more than one thread; libcurl guards its shared
// caches with these.
void ConnectionPool::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<ConnectionPool*>(self)->share_locks_[data].lock();
}

void ConnectionPool::Unlock(CURL*, curl_lock_data data, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<ConnectionPool*>(self)->share_locks_[data].unlock();
}

}  // namespace wininet
