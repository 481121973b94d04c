/*
 * Turns a plan's deadline into connect, send and receive time-outs, each the smaller of the core's
 * own value and the time left.
 */
#include "winapi/windows/request_deadline.h"

#include <algorithm>

namespace wininet {
namespace {

constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr std::uint32_t INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr std::uint32_t ERROR_INTERNET_TIMEOUT = 12002;

// The time-out the core set last for `option` on its request; none: no
// bound of its own.
std::uint32_t CoreTimeout(const RequestPlan& plan, std::uint32_t option) {
  // The largest value stands for no bound, so the time left wins the minimum later. The last
  // non-zero setting counts: 30000 followed by 0 gives 30000.
  std::uint32_t value = 0xFFFFFFFF;
  for (const auto& [set, milliseconds] : plan.timeouts) {
    if (set == option && milliseconds != 0) value = milliseconds;
  }
  return value;
}

}  // namespace

bool PastDeadline(const RequestPlan& plan) {
  if (!plan.deadline || std::chrono::steady_clock::now() < *plan.deadline) return false;
  SetLastErrorCode(ERROR_INTERNET_TIMEOUT);
  return true;
}

bool FitTimeoutsToDeadline(const RequestPlan& plan, SystemHandle handle) {
  if (!plan.deadline) return true;
  if (PastDeadline(plan)) return false;
  // Rounded up, so 0.4 ms left becomes 1 rather than 0. The clock is read again after the check
  // above, so the result can also be zero or negative; the clamp raises that to 1.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*plan.deadline - std::chrono::steady_clock::now()).count();
  const auto left_ms = static_cast<std::uint32_t>(std::clamp<long long>(left, 1, 0x7FFFFFFF));
  for (std::uint32_t option :
       {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    std::uint32_t value = std::min(CoreTimeout(plan, option), left_ms);
    SystemInternetSetOption(handle, option, &value, sizeof value);
  }
  return true;
}

}  // namespace wininet
