#pragma once
// The process's one pool of kept-alive connections and resolved names. Every
// exchange joins it, so a request to a host and port that an earlier request
// left open goes out on that connection. A pooled connection the server has
// closed is dropped when it is next looked at, and the request goes out on a
// new one. Idle connections are closed once the pool has had no exchange for
// kIdleLimit, whenever CloseIdle is called, and at exit.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "winapi/linux/wininet_curl.h"

namespace wininet {

class ConnectionPool {
 public:
  static constexpr std::chrono::seconds kIdleLimit{15};

  static ConnectionPool& Instance();

  // The share a new exchange's handle is set to use, or null when the pool
  // cannot be made (the exchange then runs on its own connections). Each
  // Join is matched by one Leave, after that handle has been cleaned up.
  CURLSH* Join();
  void Leave() noexcept;

  // Closes every idle connection and forgets every resolved name, unless an
  // exchange is under way; true when the pool is now empty.
  bool CloseIdle() noexcept;

  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

 private:
  ConnectionPool();
  ~ConnectionPool();

  using Clock = std::chrono::steady_clock;

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void Unlock(CURL*, curl_lock_data data, void* self);
  ShareHandle MakeShare();
  bool CloseShareLocked() noexcept;
  void StartIdleClock() noexcept;
  void CloseWhenIdleLong();

  std::recursive_mutex share_locks_[CURL_LOCK_DATA_LAST];  // outlive the share
  std::mutex mutex_;  // guards what follows, not libcurl's own use of the share
  ShareHandle share_;
  int members_ = 0;
  bool idle_clock_running_ = false;
  Clock::time_point idle_since_;
  bool stopping_ = false;
  std::condition_variable idle_changed_;
  std::thread closer_;  // started with the first idle connection
};

}  // namespace wininet
