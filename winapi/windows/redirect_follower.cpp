#include "winapi/windows/redirect_follower.h"

#include <algorithm>
#include <optional>

#include "runtime/windows/wide_text.h"
#include "winapi/windows/closed_at_deadline.h"
#include "winapi/windows/deadline_watch.h"
#include "winapi/windows/redirect_book.h"
#include "winapi/windows/request_deadline.h"
#include "winapi/windows/wininet_text.h"

namespace wininet {
namespace {

constexpr int kMostRedirections = 10;

constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr std::uint32_t HTTP_QUERY_LOCATION = 33;
constexpr std::uint32_t HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;
constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000;
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr std::uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr std::uint32_t ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr std::uint32_t ERROR_INTERNET_TIMEOUT = 12002;

bool IsRedirectStatus(std::uint32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::uint32_t StatusOf(SystemHandle request) {
  std::uint32_t status = 0;
  std::uint32_t length = sizeof status;
  // The number flag makes the system write a 32-bit value instead of text. An unreadable status
  // becomes 0, which is no redirection, so the answer stands.
  const bool known = SystemHttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length);
  return known ? status : 0;
}

// The Location value as UTF-8; empty when there is none.
std::string LocationOf(SystemHandle request) {
  std::wstring value(256, L'\0');
  auto length = static_cast<std::uint32_t>(value.size() * sizeof(wchar_t));
  if (!SystemHttpQueryInfo(request, HTTP_QUERY_LOCATION, value.data(), &length)) {
    if (LastErrorCode() != ERROR_INSUFFICIENT_BUFFER) return {};
    // The failed call leaves the size it needs in bytes: with two-byte characters, 700 gives 350,
    // and one more is added for room.
    value.assign(length / sizeof(wchar_t) + 1, L'\0');
    length = static_cast<std::uint32_t>(value.size() * sizeof(wchar_t));
    if (!SystemHttpQueryInfo(request, HTTP_QUERY_LOCATION, value.data(), &length)) return {};
  }
  // On success the length leaves out the ending null, so this cuts off the unused zeros; the
  // minimum keeps the text from growing.
  value.resize(std::min<std::size_t>(length / sizeof(wchar_t), value.size()));
  return rt::Utf8FromWide(value);
}

bool SystemSend(SystemHandle request, const std::wstring& headers) {
  return SystemHttpSendRequest(request, headers.empty() ? nullptr : headers.c_str(),
                               static_cast<std::uint32_t>(headers.size()), nullptr, 0);
}

// The request closed at the deadline belongs to nobody now: a hop's is let
// go, and the core's own is noted, so that the core's close of it does not
// reach the system a second time.
void DisownClosed(RequestPlan& plan, SystemHandle request) {
  if (request == plan.hop_request.get()) {
    static_cast<void>(plan.hop_request.release());
  } else {
    ClosedAtDeadline::Instance().Add(request);
  }
}

// Each send, the first and each hop's, waits no longer than the deadline
// leaves: each silence through the time-outs, and a server that keeps
// sending its head slowly through the watch, which closes the request at
// the deadline. Where no watch can be started, the time-outs alone bound it.
bool SendOn(RequestPlan& plan, SystemHandle request, const std::wstring& headers) {
  if (!FitTimeoutsToDeadline(plan, request)) return false;
  if (!plan.deadline) return SystemSend(request, headers);
  std::optional<DeadlineWatch> watch;
  try {
    watch.emplace(*plan.deadline, [request] { SystemInternetCloseHandle(request); });
  } catch (...) {
    return SystemSend(request, headers);
  }
  const bool sent = SystemSend(request, headers);
  if (!watch->Finish()) return sent;
  DisownClosed(plan, request);
  SetLastErrorCode(ERROR_INTERNET_TIMEOUT);
  return false;
}

// The code comes by value, so a caller's LastErrorCode() is read before closing the hop can change
// it; it is set again after the close.
bool Fail(RequestPlan& plan, std::uint32_t code) {
  plan.CloseHop();
  plan.answer = Answer::None;
  plan.failure = code;
  SetLastErrorCode(code);
  return false;
}

// The core's request, made again through a connection of the layer's own to
// `to`, with the time-outs the core set on its connection and request.
bool OpenHop(RequestPlan& plan, const WebAddress& to) {
  const std::wstring host = rt::WideFromUtf8(to.host);
  plan.hop_connection.reset(SystemInternetConnect(plan.session, host.c_str(), to.port, nullptr, nullptr,
                                                  INTERNET_SERVICE_HTTP, 0, plan.context));
  if (!plan.hop_connection) return false;
  ApplyTimeouts(RedirectBook::Instance().ConnectionTimeouts(plan.connection), plan.hop_connection.get());
  const std::wstring target = rt::WideFromUtf8(RequestTargetOf(to.target));
  // The new address decides this flag, not the first request: a hop from https to http must lose
  // it.
  const std::uint32_t flags = to.secure ? plan.flags | INTERNET_FLAG_SECURE : plan.flags & ~INTERNET_FLAG_SECURE;
  plan.hop_request.reset(SystemHttpOpenRequest(plan.hop_connection.get(), PointerTo(plan.verb), target.c_str(),
                                               PointerTo(plan.version), PointerTo(plan.referrer),
                                               plan.accept_types.get(), flags, plan.context));
  if (!plan.hop_request) return false;
  // Set before SendOn cuts them to the deadline; the other order would put longer values back.
  ApplyTimeouts(plan.timeouts, plan.hop_request.get());
  return true;
}

// Follows the redirection `answered` holds, if it is one to follow. True
// when `answered` is the answer.
bool FollowFrom(SystemHandle answered, RequestPlan& plan, const std::wstring& headers) {
  WebAddress current = plan.address;
  for (int followed = 0;; ++followed) {
    if (!IsRedirectStatus(StatusOf(answered))) return true;
    const NextAddress next = ResolveLocation(current, LocationOf(answered));
    if (next.destination == Destination::Other) return true;
    // `followed` counts the hops already sent, so the tenth hop may still give the answer, while a
    // redirection from it finds 10 here and fails.
    if (followed == kMostRedirections) return Fail(plan, ERROR_HTTP_REDIRECT_FAILED);
    if (next.destination == Destination::Refused) return Fail(plan, ERROR_INTERNET_NAME_NOT_RESOLVED);
    // Closed only now, since `answered` may be this hop's request and its Location had to be read
    // first.
    plan.CloseHop();
    plan.answer = Answer::None;
    if (!OpenHop(plan, next.address) || !SendOn(plan, plan.hop_request.get(), headers)) {
      return Fail(plan, LastErrorCode());
    }
    plan.answer = Answer::Hop;
    current = next.address;
    answered = plan.hop_request.get();
  }
}

}  // namespace

bool SendFollowingRedirections(SystemHandle request, RequestPlan& plan, const std::wstring& headers) {
  plan.CloseHop();
  plan.answer = Answer::Original;
  if (!SendOn(plan, request, headers)) return false;
  return !plan.follows || FollowFrom(request, plan, headers);
}

}  // namespace wininet
