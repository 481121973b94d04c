#pragma once
// The core's request handles the layer closed at their deadline. The core
// still holds each and closes it in its turn: that close must not reach the
// system again, where the value may by then name a handle made later.
#include <mutex>
#include <unordered_set>

#include "winapi/windows/internet_dll.h"

namespace wininet {

class ClosedAtDeadline {
 public:
  static ClosedAtDeadline& Instance();

  void Add(SystemHandle handle);
  // True, once, for a handle added before: it is closed already.
  bool Take(SystemHandle handle) noexcept;
  // The system made a new handle with this value: an old one of the same
  // value is long closed, and the new one is the core's to close.
  void Reused(SystemHandle handle) noexcept { Take(handle); }

  ClosedAtDeadline(const ClosedAtDeadline&) = delete;
  ClosedAtDeadline& operator=(const ClosedAtDeadline&) = delete;

 private:
  ClosedAtDeadline() = default;

  std::mutex mutex_;
  std::unordered_set<SystemHandle> handles_;
};

}  // namespace wininet
