#include "winapi/wininet.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/windows/wide_text.h"
#include "winapi/windows/closed_at_deadline.h"
#include "winapi/windows/internet_dll.h"
#include "winapi/windows/redirect_book.h"
#include "winapi/windows/redirect_follower.h"
#include "winapi/windows/refused_names.h"
#include "winapi/windows/request_deadline.h"
#include "winapi/windows/wininet_text.h"

using namespace wininet;

namespace {

// Each request stays the one the caller built: no response goes to the
// user's cache, no cookie is stored or sent, no dialog is shown, and no
// credentials of the user's are offered to a server that asks for them.
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_NO_AUTH = 0x00040000;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;
// Redirections are followed by the layer, within its bound.
constexpr DWORD kFixedRequestFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH |
                                     INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;

constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
// Held by the system in place of a name that is not a plain host name; names
// under "invalid" never resolve, should one ever be looked up.
constexpr wchar_t kStandInServerName[] = L"refused.invalid";

// No exception leaves the layer: a call that cannot finish fails.
template <class Result, class Work>
Result Guarded(Result failure, Work work) noexcept {
  try {
    return work();
  } catch (...) {
    return failure;
  }
}

std::wstring Wide(LPCSTR text) { return text == nullptr ? std::wstring() : rt::WideFromCp936(text); }

// The text as the system takes it: null stays null, so an absent text is
// never mistaken for an empty one.
const wchar_t* OrNull(LPCSTR original, const std::wstring& wide) { return original == nullptr ? nullptr : wide.c_str(); }

const wchar_t* NullWhenEmpty(const std::wstring& wide) { return wide.empty() ? nullptr : wide.c_str(); }

std::optional<std::wstring> OptionalWide(LPCSTR text) {
  if (text == nullptr) return std::nullopt;
  return rt::WideFromCp936(text);
}

bool IsTimeout(DWORD option) {
  return option == INTERNET_OPTION_CONNECT_TIMEOUT || option == INTERNET_OPTION_CONTROL_SEND_TIMEOUT ||
         option == INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT;
}

// The request as the core built it, for the hops of its redirections; null
// for a connection the layer did not make.
std::shared_ptr<RequestPlan> PlanOf(HINTERNET connection, LPCSTR verb, const std::string& target, LPCSTR version,
                                    LPCSTR referrer, LPCSTR* accept_types, DWORD flags, DWORD_PTR context) {
  auto plan = std::make_shared<RequestPlan>();
  if (!RedirectBook::Instance().FindConnection(connection, plan->session, plan->address)) return nullptr;
  plan->connection = connection;
  plan->address.secure = (flags & INTERNET_FLAG_SECURE) != 0;
  plan->address.port = EffectivePort(plan->address.port, plan->address.secure);
  plan->address.target = rt::Utf8FromWide(rt::WideFromCp936(target));
  plan->verb = OptionalWide(verb);
  plan->version = OptionalWide(version);
  plan->referrer = OptionalWide(referrer);
  plan->accept_types = AcceptTypes(accept_types);
  plan->flags = flags | kFixedRequestFlags;
  plan->context = context;
  plan->follows = FollowsRedirections(verb, flags);
  return plan;
}

// The handle the reads of the core's request come from; null when nothing
// is to be read.
HINTERNET AnswerOf(HINTERNET request) {
  const std::shared_ptr<RequestPlan> plan = RedirectBook::Instance().FindRequest(request);
  if (!plan || plan->answer == Answer::Original) return request;
  if (plan->answer == Answer::Hop) return plan->hop_request.get();
  SetLastErrorCode(plan->failure);
  return nullptr;
}

HINTERNET CloseOnFailure(HINTERNET handle) {
  if (handle != nullptr) SystemInternetCloseHandle(handle);
  return nullptr;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags) {
  return Guarded<HINTERNET>(nullptr, [&] {
    const std::wstring wide_agent = Wide(agent), wide_proxy = Wide(proxy), wide_bypass = Wide(proxy_bypass);
    HINTERNET session = SystemInternetOpen(OrNull(agent, wide_agent), access_type, OrNull(proxy, wide_proxy),
                                           OrNull(proxy_bypass, wide_bypass), flags);
    ClosedAtDeadline::Instance().Reused(session);
    return session;
  });
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR server_name, INTERNET_PORT port, LPCSTR user_name,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
    const bool plain = server_name != nullptr && IsPlainHostName(server_name);
    const std::wstring name = plain ? rt::WideFromCp936(server_name) : kStandInServerName;
    const std::wstring user = Wide(user_name), secret = Wide(password);
    HINTERNET connection = SystemInternetConnect(session, name.c_str(), port, NullWhenEmpty(user),
                                                 NullWhenEmpty(secret), service, flags, context);
    if (connection == nullptr) return nullptr;
    ClosedAtDeadline::Instance().Reused(connection);
    try {
      if (plain) {
        RedirectBook::Instance().AddConnection(session, connection, server_name, port);
      } else {
        RefusedNames::Instance().AddConnection(session, connection);
      }
    } catch (...) {
      return CloseOnFailure(connection);
    }
    return connection;
  });
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object_name, LPCSTR version,
                           LPCSTR referrer, LPCSTR* accept_types, DWORD flags, DWORD_PTR context) {
  return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
    const std::string target = RequestTargetOf(object_name == nullptr ? "" : object_name);
    std::shared_ptr<RequestPlan> plan =
        PlanOf(connection, verb, target, version, referrer, accept_types, flags, context);
    const std::wstring wide_verb = Wide(verb), wide_version = Wide(version), wide_referrer = Wide(referrer);
    const std::wstring wide_target = rt::WideFromCp936(target);
    AcceptTypes types(accept_types);
    HINTERNET request = SystemHttpOpenRequest(connection, OrNull(verb, wide_verb), wide_target.c_str(),
                                              OrNull(version, wide_version), OrNull(referrer, wide_referrer),
                                              types.get(), flags | kFixedRequestFlags, context);
    if (request == nullptr) return nullptr;
    ClosedAtDeadline::Instance().Reused(request);
    try {
      RefusedNames::Instance().AddRequestIfRefused(connection, request);
      if (plan) RedirectBook::Instance().AddRequest(request, std::move(plan));
    } catch (...) {
      RefusedNames::Instance().Forget(request);
      return CloseOnFailure(request);
    }
    return request;
  });
}

// The time-outs are noted too: each hop of a redirection carries them.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD buffer_length) {
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    if (!SystemInternetSetOption(handle, option, buffer, buffer_length)) return FALSE_;
    if (IsTimeout(option) && buffer != nullptr && buffer_length == sizeof(DWORD)) {
      RedirectBook::Instance().NoteTimeout(handle, option, *static_cast<const DWORD*>(buffer));
    }
    return TRUE_;
  });
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headers_length, LPVOID optional,
                      DWORD optional_length) {
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    if (RefusedNames::Instance().IsRefused(request)) {
      SetLastErrorCode(ERROR_INTERNET_NAME_NOT_RESOLVED);
      return FALSE_;
    }
    const std::wstring block = rt::WideFromCp936(HeaderBlockOf(headers, headers_length));
    const std::shared_ptr<RequestPlan> plan = RedirectBook::Instance().FindRequest(request);
    // A request without a body is followed whatever `optional` points to:
    // the core hands an empty buffer, not a null pointer.
    if (plan && optional_length == 0) {
      return SendFollowingRedirections(request, *plan, block) ? TRUE_ : FALSE_;
    }
    const bool sent = SystemHttpSendRequest(request, NullWhenEmpty(block), static_cast<DWORD>(block.size()),
                                            optional, optional_length);
    return sent ? TRUE_ : FALSE_;
  });
}

BOOL SetRequestDeadline(HINTERNET request, DWORD milliseconds) {
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    if (RefusedNames::Instance().IsRefused(request)) return TRUE_;  // nothing of it goes out
    const std::shared_ptr<RequestPlan> plan = RedirectBook::Instance().FindRequest(request);
    if (!plan) return FALSE_;
    plan->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return TRUE_;
  });
}

// The system's read of a whole block waits until the block is full: it is
// asked only for the bytes already there, so a read returns once some have
// come, and a server sending slowly cannot hold it past the deadline.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read) {
  if (bytes_read == nullptr) return FALSE_;
  *bytes_read = 0;
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    if (RefusedNames::Instance().IsRefused(file)) {
      SetLastErrorCode(ERROR_INTERNET_NAME_NOT_RESOLVED);
      return FALSE_;
    }
    const HINTERNET answer = AnswerOf(file);
    if (answer == nullptr) return FALSE_;
    const std::shared_ptr<RequestPlan> plan = RedirectBook::Instance().FindRequest(file);
    if (plan && !FitTimeoutsToDeadline(*plan, answer)) return FALSE_;
    std::uint32_t available = 0;
    if (bytes_to_read > 0 && !SystemInternetQueryDataAvailable(answer, &available)) return FALSE_;
    const DWORD asked = available == 0 ? bytes_to_read : std::min<DWORD>(bytes_to_read, available);
    const bool read = SystemInternetReadFile(answer, buffer, asked, bytes_read);
    if (plan && PastDeadline(*plan)) {
      *bytes_read = 0;  // they came too late to count
      return FALSE_;
    }
    return read ? TRUE_ : FALSE_;
  });
}

// A request the layer closed at its deadline is closed once only.
BOOL InternetCloseHandle(HINTERNET handle) {
  RefusedNames::Instance().Forget(handle);
  RedirectBook::Instance().Forget(handle);
  if (ClosedAtDeadline::Instance().Take(handle)) return TRUE_;
  return SystemInternetCloseHandle(handle) ? TRUE_ : FALSE_;
}
