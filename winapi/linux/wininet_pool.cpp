#include "winapi/linux/wininet_pool.h"

#include <utility>

namespace wininet {

namespace {

template <class Value>
bool Set(CURLSH* share, CURLSHoption option, Value value) {
  return curl_share_setopt(share, option, value) == CURLSHE_OK;
}

// Used by one exchange at a time, the share needs no lock callbacks: the
// pool's mutex orders one borrower's use before the next one's.
ShareHandle MakeShare() {
  ShareHandle share(curl_share_init());
  const bool ok = share && Set(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) &&
                  Set(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return ok ? std::move(share) : nullptr;
}

}  // namespace

// libcurl starts before the pool exists, so it stops only after the pool has
// closed its connections.
ConnectionPool::ConnectionPool() { CurlReady(); }

ConnectionPool::~ConnectionPool() {
  const std::lock_guard lock(mutex_);
  if (lent_) share_.release();  // still named by a live handle: left to the end of the process
}

ConnectionPool& ConnectionPool::Instance() {
  static ConnectionPool pool;
  return pool;
}

CURLSH* ConnectionPool::Borrow() {
  const std::lock_guard lock(mutex_);
  if (lent_) return nullptr;
  if (!share_) share_ = MakeShare();
  if (!share_) return nullptr;
  lent_ = true;
  return share_.get();
}

void ConnectionPool::GiveBack() noexcept {
  const std::lock_guard lock(mutex_);
  lent_ = false;
}

bool ConnectionPool::CloseIdle() noexcept {
  const std::lock_guard lock(mutex_);
  if (lent_) return false;
  if (share_ && curl_share_cleanup(share_.get()) != CURLSHE_OK) return false;
  share_.release();
  return true;
}

}  // namespace wininet
