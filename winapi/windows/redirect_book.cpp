/*
 * Keeps what is known about open connections and requests, keyed by their system handles.
 * Connections are stored with their session, address and time-outs, requests as shared plans. One
 * mutex guards both maps, and lookups return copies or shared pointers, so no reference into a map
 * outlives the lock.
 */
#include "winapi/windows/redirect_book.h"

#include <utility>

namespace wininet {

RedirectBook& RedirectBook::Instance() {
  static RedirectBook book;
  return book;
}

void RedirectBook::AddConnection(SystemHandle session, SystemHandle connection, std::string host,
                                 std::uint16_t port) {
  const std::lock_guard lock(mutex_);
  // Assignment replaces an entry left under the same handle value, and its time-outs start empty.
  connections_[connection] = Connection{session, std::move(host), port, {}};
}

// The outputs are written only when the connection is found.
bool RedirectBook::FindConnection(SystemHandle connection, SystemHandle& session, WebAddress& address) const {
  const std::lock_guard lock(mutex_);
  const auto found = connections_.find(connection);
  if (found == connections_.end()) return false;
  session = found->second.session;
  address.host = found->second.host;
  address.port = found->second.port;
  return true;
}

void RedirectBook::AddRequest(SystemHandle request, std::shared_ptr<RequestPlan> plan) {
  const std::lock_guard lock(mutex_);
  requests_[request] = std::move(plan);
}

// The caller shares ownership, so a plan in use outlives its removal by Forget.
std::shared_ptr<RequestPlan> RedirectBook::FindRequest(SystemHandle request) const {
  const std::lock_guard lock(mutex_);
  const auto found = requests_.find(request);
  return found == requests_.end() ? nullptr : found->second;
}

void RedirectBook::NoteTimeout(SystemHandle handle, std::uint32_t option, std::uint32_t value) {
  const std::lock_guard lock(mutex_);
  if (const auto connection = connections_.find(handle); connection != connections_.end()) {
    // Settings are appended in call order, so an option set twice is kept twice. A handle in
    // neither map is ignored.
    connection->second.timeouts.emplace_back(option, value);
  } else if (const auto request = requests_.find(handle); request != requests_.end()) {
    request->second->timeouts.emplace_back(option, value);
  }
}

TimeoutSettings RedirectBook::ConnectionTimeouts(SystemHandle connection) const {
  const std::lock_guard lock(mutex_);
  const auto found = connections_.find(connection);
  return found == connections_.end() ? TimeoutSettings() : found->second.timeouts;
}

// Nothing here allocates, so a handle being closed is always forgotten.
void RedirectBook::Forget(SystemHandle handle) noexcept {
  if (handle == nullptr) return;
  const std::lock_guard lock(mutex_);
  std::erase_if(connections_, [&](const auto& entry) {
    return entry.first == handle || entry.second.session == handle;
  });
  // Plans carry their own session and connection, so this works although the connections are
  // already erased: forgetting a session with two connections also drops the requests of both.
  std::erase_if(requests_, [&](const auto& entry) {
    RequestPlan& plan = *entry.second;
    if (entry.first != handle && plan.connection != handle && plan.session != handle) return false;
    plan.CloseHop();
    return true;
  });
}

}  // namespace wininet
