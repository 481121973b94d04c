#pragma once
// Redirections followed by the layer rather than by the system, whose own
// following has no bound under Wine: a server answering each request with a
// redirection to itself would hold the program for good. At most 10 hops,
// each the core's request sent again to the new address.
#include <string>

#include "winapi/windows/request_plan.h"

namespace wininet {

// Sends the core's `request` with the `headers` block, then, when the plan
// follows redirections, each hop its answers point to. False when a send
// fails, when an 11th redirection comes, or when one points to a host that
// is refused (nothing connects to it); the last error then says why, and
// nothing is read.
bool SendFollowingRedirections(SystemHandle request, RequestPlan& plan, const std::wstring& headers);

}  // namespace wininet
