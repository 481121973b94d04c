#pragma once
// What the layer keeps about the system's handles to follow redirections
// itself: where each connection goes, the plan of each request, and the
// time-outs set on them, each a new hop must carry.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "winapi/windows/request_plan.h"

namespace wininet {

class RedirectBook {
 public:
  static RedirectBook& Instance();

  void AddConnection(SystemHandle session, SystemHandle connection, std::string host, std::uint16_t port);
  // The session and address of a connection noted before; false otherwise.
  bool FindConnection(SystemHandle connection, SystemHandle& session, WebAddress& address) const;
  void AddRequest(SystemHandle request, std::shared_ptr<RequestPlan> plan);
  std::shared_ptr<RequestPlan> FindRequest(SystemHandle request) const;

  // Notes a time-out set on a connection or request noted before.
  void NoteTimeout(SystemHandle handle, std::uint32_t option, std::uint32_t value);
  TimeoutSettings ConnectionTimeouts(SystemHandle connection) const;

  // Forgets `handle` and every handle made through it, closing their hops
  // before the system closes the handle itself.
  void Forget(SystemHandle handle) noexcept;

  RedirectBook(const RedirectBook&) = delete;
  RedirectBook& operator=(const RedirectBook&) = delete;

 private:
  RedirectBook() = default;

  struct Connection {
    SystemHandle session;
    std::string host;
    std::uint16_t port;
    TimeoutSettings timeouts;
  };

  mutable std::mutex mutex_;
  std::unordered_map<SystemHandle, Connection> connections_;
  std::unordered_map<SystemHandle, std::shared_ptr<RequestPlan>> requests_;
};

}  // namespace wininet
