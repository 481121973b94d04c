#pragma once
// The process's one pool of kept-alive connections and resolved names. libcurl
// does not support one pool used by transfers running at the same time, lock
// callbacks or not, so the pool is lent to one exchange at a time: an exchange
// that starts while another holds it makes connections of its own, which
// close when it ends. A request to a host and port that an earlier request
// left open goes out on that connection; one the server has closed is dropped
// when it is next looked at, and the request goes out on a new one.
//
// No thread watches the pool: a connection idle for longer than kIdleLimit is
// never used again and is closed when the next exchange looks at the pool,
// when CloseIdle is called, or at exit.
#include <chrono>
#include <mutex>

#include "winapi/linux/wininet_curl.h"

namespace wininet {

class ConnectionPool {
 public:
  static constexpr std::chrono::seconds kIdleLimit{15};

  static ConnectionPool& Instance();

  // The share a new exchange's handle is set to use, or null when another
  // exchange holds it or it cannot be made (the exchange then runs on
  // connections of its own). A share borrowed is given back once, after the
  // handle that used it has been cleaned up.
  CURLSH* Borrow();
  void GiveBack() noexcept;

  // Closes every pooled connection and forgets every resolved name, unless
  // an exchange holds the pool; true when the pool is now empty.
  bool CloseIdle() noexcept;

  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

 private:
  ConnectionPool();
  ~ConnectionPool();

  std::mutex mutex_;  // hands the share from one thread to the next
  ShareHandle share_;
  bool lent_ = false;
};

}  // namespace wininet
