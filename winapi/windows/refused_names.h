#pragma once
// The handles made for a server name that is not a plain host name. The
// system holds such a connection under a stand-in name, and a request made
// through it is never sent: it fails as a name that does not resolve, so
// nothing connects anywhere.
#include <mutex>
#include <vector>

#include "winapi/windows/internet_dll.h"

namespace wininet {

class RefusedNames {
 public:
  static RefusedNames& Instance();

  void AddConnection(SystemHandle session, SystemHandle connection);
  // Notes `request` when it was made through a refused connection.
  void AddRequestIfRefused(SystemHandle connection, SystemHandle request);
  // True for a refused connection and for a request made through one.
  bool IsRefused(SystemHandle handle) const;
  // Forgets `handle` and every handle made through it, as the system closes
  // them with it; a value the system hands out again is then a new handle.
  void Forget(SystemHandle handle);

  RefusedNames(const RefusedNames&) = delete;
  RefusedNames& operator=(const RefusedNames&) = delete;

 private:
  RefusedNames() = default;

  struct Entry {
    SystemHandle session;
    SystemHandle connection;
    SystemHandle request;  // null for the connection's own entry
  };

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace wininet
