#pragma once
// A request's deadline, kept by the system's own waits: before each call that
// can wait on the network, the request's time-outs are cut to the time left,
// so no silence outlasts the deadline. Reads return once bytes are there, so
// bytes that keep coming slowly cannot hold one read past it either.
#include "winapi/windows/request_plan.h"

namespace wininet {

// Cuts the time-outs of `handle`, the plan's request or one of its hops, to
// the time left before the plan's deadline. False, with the time-out error
// as the last error, when no time is left. True when the plan has no
// deadline.
bool FitTimeoutsToDeadline(const RequestPlan& plan, SystemHandle handle);

// True once the plan's deadline has passed; the last error is then set as
// for a time-out.
bool PastDeadline(const RequestPlan& plan);

}  // namespace wininet
