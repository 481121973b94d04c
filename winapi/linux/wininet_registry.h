#pragma once
// The open handles of the Windows Internet layer. A handle is an id that is
// never reused, so a stale or forged handle is refused rather than followed.
// Closing a handle closes every handle made through it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "winapi/wininet.h"
#include "winapi/linux/wininet_transfer.h"

namespace wininet {

struct Timeouts {
  DWORD connect_ms = 60000;
  DWORD send_ms = 60000;
  DWORD receive_ms = 60000;
};

struct Session {
  std::string user_agent;
  ProxyChoice proxy;
};

struct Connection {
  Session session;
  std::string host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
};

struct Request {
  Connection connection;
  std::string verb;
  std::string target;
  bool http_1_0 = false;
  bool follow_redirects = true;
  bool sent = false;
  std::optional<std::chrono::steady_clock::time_point> deadline;  // of the whole request
  std::unique_ptr<Transfer> transfer;  // made by the send
};

struct InternetObject {
  Timeouts timeouts;  // copied from the parent when made
  std::variant<Session, Connection, Request> state;
};

class HandleRegistry {
 public:
  static HandleRegistry& Instance();

  // Files `object` as a child of `parent` (none for a session).
  HINTERNET Add(HINTERNET parent, std::shared_ptr<InternetObject> object);

  // The open object behind `handle`, or null.
  std::shared_ptr<InternetObject> Find(HINTERNET handle) const;

  // Closes `handle` and its descendants; false when it was not open.
  bool Close(HINTERNET handle);

  std::size_t OpenCount() const;

 private:
  struct Entry {
    std::uint64_t parent;
    std::shared_ptr<InternetObject> object;
  };

  HandleRegistry();

  mutable std::mutex mutex_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t last_id_ = 0;
};

}  // namespace wininet
