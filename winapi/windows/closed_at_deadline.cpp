#include "winapi/windows/closed_at_deadline.h"

namespace wininet {

ClosedAtDeadline& ClosedAtDeadline::Instance() {
  static ClosedAtDeadline ledger;
  return ledger;
}

void ClosedAtDeadline::Add(SystemHandle handle) {
  const std::lock_guard lock(mutex_);
  handles_.insert(handle);
}

bool ClosedAtDeadline::Take(SystemHandle handle) noexcept {
  const std::lock_guard lock(mutex_);
  return handles_.erase(handle) > 0;
}

}  // namespace wininet
