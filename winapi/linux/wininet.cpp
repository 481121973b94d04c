/*
 * Carries the Windows Internet calls over to a handle registry and libcurl transfers.
 * InternetOpenA files a Session, InternetConnectA a Connection with a copy of that session, and
 * HttpOpenRequestA a Request with a copy of that connection; a child also starts with its parent's
 * time-outs. HttpSendRequestA turns the Request into TransferSettings and starts a Transfer, which
 * InternetReadFile then drains. The calls that take a handle look it up first and fail when it is
 * closed or of the wrong kind.
 */
#include "winapi/wininet.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "winapi/linux/wininet_parts.h"
#include "winapi/linux/wininet_registry.h"

using namespace wininet;

namespace {

constexpr DWORD kDefaultTimeoutMs = 60000;
constexpr DWORD kZeroTerminated = 0xFFFFFFFF;
// The first two are accepted but change nothing here; only INTERNET_FLAG_NO_AUTO_REDIRECT affects
// the request.
constexpr DWORD kKnownRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;

// No exception leaves the layer: a call that cannot finish fails.
template <class Result, class Work>
Result Guarded(Result failure, Work work) noexcept {
  try {
    return work();
  } catch (...) {
    return failure;
  }
}

bool IsEmpty(LPCSTR text) { return text == nullptr || *text == '\0'; }

std::string TextOr(LPCSTR text, const char* fallback) { return IsEmpty(text) ? fallback : text; }

// Null both for a handle that was not found and for one of another kind, so a single check covers
// both. The pointer does not own the object.
template <class State>
State* StateOf(const std::shared_ptr<InternetObject>& object) {
  return object ? std::get_if<State>(&object->state) : nullptr;
}

// An unknown access type, or a named proxy without a name, gives nullopt, which InternetOpenA
// turns into a null handle.
std::optional<ProxyChoice> ProxyFor(DWORD access_type, LPCSTR proxy, LPCSTR bypass) {
  switch (access_type) {
    case INTERNET_OPEN_TYPE_DIRECT:
      return ProxyChoice{ProxyMode::None, {}, {}};
    case INTERNET_OPEN_TYPE_PRECONFIG:
      return ProxyChoice{ProxyMode::Environment, {}, {}};
    case INTERNET_OPEN_TYPE_PROXY:
      if (IsEmpty(proxy)) return std::nullopt;
      return ProxyChoice{ProxyMode::Named, proxy, TextOr(bypass, "")};
    default:
      return std::nullopt;
  }
}

// A null or empty version means HTTP/1.1; nullopt marks a version that is not supported, as
// distinct from false.
std::optional<bool> IsHttp10(LPCSTR version) {
  const std::string text = TextOr(version, "HTTP/1.1");
  if (text == "HTTP/1.1") return false;
  if (text == "HTTP/1.0") return true;
  return std::nullopt;
}

bool HasAcceptTypes(LPCSTR* accept_types) { return accept_types != nullptr && *accept_types != nullptr; }

HINTERNET File(HINTERNET parent, const Timeouts& timeouts,
               std::variant<Session, Connection, Request> state) {
  auto object = std::make_shared<InternetObject>(InternetObject{timeouts, std::move(state)});
  return HandleRegistry::Instance().Add(parent, std::move(object));
}

// The view borrows the caller's memory, so it must be used up before the API call returns. With an
// explicit length the block needs no terminating zero.
std::string_view HeaderBlockOf(LPCSTR headers, DWORD length) {
  if (headers == nullptr) return {};
  if (length == kZeroTerminated) return headers;
  return {headers, length};
}

// libcurl adds Host and User-Agent as the platform does, and nothing more:
// its own Accept and Expect are switched off unless the caller sends them.
std::vector<std::string> RequestHeaderLines(std::string_view block) {
  std::vector<std::string> lines = HeaderLinesOf(block);
  // To libcurl, a header line with nothing after the colon means that its own header of that name
  // is left out.
  if (!HasHeader(lines, "Accept")) lines.emplace_back("Accept:");
  if (!HasHeader(lines, "Expect")) lines.emplace_back("Expect:");
  return lines;
}

TransferSettings SettingsFor(const Request& request, const Timeouts& timeouts, std::string_view block) {
  const Connection& connection = request.connection;
  TransferSettings settings;
  // The URL carries only host, port and root. The caller's path and query travel apart, in
  // request_target, so that URL parsing does not rewrite them.
  settings.url = "http://" + connection.host + ":" + std::to_string(connection.port) + "/";
  settings.request_target = request.target;
  settings.verb = request.verb;
  settings.http_1_0 = request.http_1_0;
  settings.follow_redirects = request.follow_redirects;
  settings.user_agent = connection.session.user_agent;
  settings.proxy = connection.session.proxy;
  settings.header_lines = RequestHeaderLines(block);
  settings.connect_timeout = std::chrono::milliseconds(timeouts.connect_ms);
  settings.send_timeout = std::chrono::milliseconds(timeouts.send_ms);
  settings.receive_timeout = std::chrono::milliseconds(timeouts.receive_ms);
  settings.deadline = request.deadline;
  return settings;
}

bool SetTimeout(Timeouts& timeouts, DWORD option, DWORD value) {
  // Zero selects the default of 60000 ms; it means neither an endless wait nor an immediate
  // time-out.
  const DWORD milliseconds = value == 0 ? kDefaultTimeoutMs : value;
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      timeouts.connect_ms = milliseconds;
      return true;
    case INTERNET_OPTION_CONTROL_SEND_TIMEOUT:
      timeouts.send_ms = milliseconds;
      return true;
    case INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT:
      timeouts.receive_ms = milliseconds;
      return true;
    default:
      return false;
  }
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags) {
  return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
    const std::optional<ProxyChoice> proxy_choice = ProxyFor(access_type, proxy, proxy_bypass);
    // No open flag is supported, so a nonzero value is refused. CurlReady comes last and is not
    // reached for bad arguments.
    if (flags != 0 || !proxy_choice || !CurlReady()) return nullptr;
    return File(nullptr, Timeouts{}, Session{TextOr(agent, ""), *proxy_choice});
  });
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR server_name, INTERNET_PORT port, LPCSTR user_name,
                           LPCSTR password, DWORD service, DWORD, DWORD_PTR) {
  return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
    const auto parent = HandleRegistry::Instance().Find(session);
    const Session* owner = StateOf<Session>(parent);
    if (owner == nullptr || server_name == nullptr || service != INTERNET_SERVICE_HTTP) return nullptr;
    if (!IsEmpty(user_name) || !IsEmpty(password)) return nullptr;  // no authentication here
    const INTERNET_PORT effective_port = port == 0 ? INTERNET_DEFAULT_HTTP_PORT : port;
    // The session and time-outs are copied, so later changes to the parent's time-outs do not
    // reach this connection.
    return File(session, parent->timeouts, Connection{*owner, server_name, effective_port});
  });
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object_name, LPCSTR version,
                           LPCSTR referrer, LPCSTR* accept_types, DWORD flags, DWORD_PTR) {
  return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
    const auto parent = HandleRegistry::Instance().Find(connection);
    const Connection* owner = StateOf<Connection>(parent);
    const std::string method = TextOr(verb, "GET");
    const std::optional<bool> http_1_0 = IsHttp10(version);
    if (owner == nullptr || !IsMethodToken(method) || !http_1_0) return nullptr;
    if (!IsEmpty(referrer) || HasAcceptTypes(accept_types) || (flags & ~kKnownRequestFlags) != 0) return nullptr;
    Request request;
    request.connection = *owner;
    request.verb = method;
    request.target = RequestTargetOf(TextOr(object_name, ""));
    request.http_1_0 = *http_1_0;
    // Redirects are followed only for GET and HEAD. The comparison is case-sensitive: "get" passes
    // IsMethodToken but is not followed.
    request.follow_redirects =
        (method == "GET" || method == "HEAD") && (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    return File(connection, parent->timeouts, std::move(request));
  });
}

// Changes this handle alone; children made earlier keep their copies. On a request already sent,
// connect and send time-outs come too late, as the transfer has its own settings, but the receive
// time-out is passed along at each InternetReadFile.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD buffer_length) {
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    const auto object = HandleRegistry::Instance().Find(handle);
    if (!object || buffer == nullptr || buffer_length != sizeof(DWORD)) return FALSE_;
    DWORD value = 0;
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&value, buffer, sizeof value);
    return SetTimeout(object->timeouts, option, value) ? TRUE_ : FALSE_;
  });
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headers_length, LPVOID, DWORD optional_length) {
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    // Holding the shared_ptr keeps the request alive through the send, even if another thread
    // closes the handle meanwhile.
    const auto object = HandleRegistry::Instance().Find(request);
    Request* target = StateOf<Request>(object);
    if (target == nullptr || target->sent || optional_length != 0) return FALSE_;
    // Set before anything that can fail, so a failed attempt also uses up the request; a retry
    // needs a new handle.
    target->sent = true;
    // A name a URL parser could read as another host never reaches libcurl:
    // it fails here, as a name that does not resolve.
    if (!IsPlainHostName(target->connection.host)) return FALSE_;
    target->transfer = std::make_unique<Transfer>(
        SettingsFor(*target, object->timeouts, HeaderBlockOf(headers, headers_length)));
    // Blocks until the final response headers have arrived, redirects included, or the exchange
    // has failed.
    return target->transfer->Begin() ? TRUE_ : FALSE_;
  });
}

BOOL SetRequestDeadline(HINTERNET request, DWORD milliseconds) {
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    Request* target = StateOf<Request>(HandleRegistry::Instance().Find(request));
    if (target == nullptr) return FALSE_;
    // Counted from this call, not from the send. Before the send the value waits in the request
    // for SettingsFor; afterwards the transfer must be told directly.
    target->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (target->transfer) target->transfer->EndBy(*target->deadline);
    return TRUE_;
  });
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read) {
  // Checked outside the guard because the count is cleared before anything else can fail, so a
  // failed call reports zero bytes.
  if (bytes_read == nullptr) return FALSE_;
  *bytes_read = 0;
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL {
    const auto object = HandleRegistry::Instance().Find(file);
    Request* source = StateOf<Request>(object);
    if (source == nullptr || !source->transfer || (buffer == nullptr && bytes_to_read != 0)) return FALSE_;
    std::size_t count = 0;
    const bool ok = source->transfer->Read(static_cast<char*>(buffer), bytes_to_read,
                                           std::chrono::milliseconds(object->timeouts.receive_ms), count);
    *bytes_read = static_cast<DWORD>(count);
    // Success with a count of zero marks the end of the body when bytes were asked for. With 10
    // bytes left and a buffer of 4, the reads give 4, 4, 2 and then 0.
    return ok ? TRUE_ : FALSE_;
  });
}

BOOL InternetCloseHandle(HINTERNET handle) {
  // Descendants close too. A call still running on one of them holds its own reference, so that
  // object is destroyed only when the call ends.
  return Guarded<BOOL>(FALSE_, [&]() -> BOOL { return HandleRegistry::Instance().Close(handle) ? TRUE_ : FALSE_; });
}
