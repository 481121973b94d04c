/*
 * Replaces rt::ProcessPendingEvents with an atomic call counter that tests read and reset.
 */
#include "pending_events_counter.h"

#include <atomic>

#include "runtime/runtime.h"

namespace {
std::atomic<int> calls{0};
}

namespace rt {
void ProcessPendingEvents() { ++calls; }
}  // namespace rt

int PendingEventCalls() { return calls.load(); }
void ResetPendingEventCalls() { calls = 0; }
