/*
 * Keeps refused connections and their requests in one flat list under a mutex. A connection must
 * be noted before its requests, because its entry decides whether a request is refused and
 * supplies the session stored with it. That session lets Forget drop everything below a closed
 * session in one pass.
 */
#include "winapi/windows/refused_names.h"

#include <algorithm>

namespace wininet {

RefusedNames& RefusedNames::Instance() {
  static RefusedNames names;
  return names;
}

void RefusedNames::AddConnection(SystemHandle session, SystemHandle connection) {
  const std::lock_guard lock(mutex_);
  entries_.push_back(Entry{session, connection, nullptr});
}

void RefusedNames::AddRequestIfRefused(SystemHandle connection, SystemHandle request) {
  const std::lock_guard lock(mutex_);
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.connection == connection && entry.request == nullptr;
  });
  if (found != entries_.end()) entries_.push_back(Entry{found->session, connection, request});
}

bool RefusedNames::IsRefused(SystemHandle handle) const {
  // A connection's own entry holds a null request, so a null handle would otherwise match it.
  if (handle == nullptr) return false;
  const std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.connection == handle || entry.request == handle;
  });
}

void RefusedNames::Forget(SystemHandle handle) {
  if (handle == nullptr) return;
  const std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) {
    return entry.session == handle || entry.connection == handle || entry.request == handle;
  });
}

}  // namespace wininet
