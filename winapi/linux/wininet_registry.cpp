#include "winapi/linux/wininet_registry.h"

#include <set>
#include <utility>

#include "winapi/linux/wininet_curl.h"
#include "winapi/linux/wininet_pool.h"

namespace wininet {

namespace {

std::uint64_t IdOf(HINTERNET handle) { return reinterpret_cast<std::uintptr_t>(handle); }

HINTERNET HandleOf(std::uint64_t id) { return reinterpret_cast<HINTERNET>(static_cast<std::uintptr_t>(id)); }

}  // namespace

// libcurl and the connection pool start before the registry exists, so they
// stop only after every handle filed here has gone.
HandleRegistry::HandleRegistry() {
  CurlReady();
  ConnectionPool::Instance();
}

HandleRegistry& HandleRegistry::Instance() {
  static HandleRegistry registry;
  return registry;
}

HINTERNET HandleRegistry::Add(HINTERNET parent, std::shared_ptr<InternetObject> object) {
  const std::lock_guard lock(mutex_);
  const std::uint64_t id = ++last_id_;
  entries_.emplace(id, Entry{IdOf(parent), std::move(object)});
  return HandleOf(id);
}

std::shared_ptr<InternetObject> HandleRegistry::Find(HINTERNET handle) const {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(IdOf(handle));
  return found == entries_.end() ? nullptr : found->second.object;
}

// Children always have larger ids than their parents, so one pass upward from
// the closed id finds every descendant.
bool HandleRegistry::Close(HINTERNET handle) {
  std::vector<std::shared_ptr<InternetObject>> closed;  // released after the lock
  {
    const std::lock_guard lock(mutex_);
    auto entry = entries_.find(IdOf(handle));
    if (entry == entries_.end()) return false;
    std::set<std::uint64_t> closing{entry->first};
    closed.push_back(std::move(entry->second.object));
    entry = entries_.erase(entry);
    while (entry != entries_.end()) {
      if (closing.count(entry->second.parent) == 0) {
        ++entry;
        continue;
      }
      closing.insert(entry->first);
      closed.push_back(std::move(entry->second.object));
      entry = entries_.erase(entry);
    }
  }
  return true;
}

std::size_t HandleRegistry::OpenCount() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace wininet
