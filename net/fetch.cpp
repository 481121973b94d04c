#include "net/fetch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "net/request_headers.h"
#include "net/url.h"
#include "runtime/runtime.h"
#include "winapi/wininet.h"

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr DWORD kTimeoutMs = 18000;
constexpr DWORD kReadSize = 512;
constexpr std::size_t kGrowthFactor = 8;

// The three handles of one fetch, closed in the order they were opened:
// session, connection, request.
class FetchHandles {
 public:
  FetchHandles() = default;
  FetchHandles(const FetchHandles&) = delete;
  FetchHandles& operator=(const FetchHandles&) = delete;
  ~FetchHandles() { Close(); }

  void Close() {
    for (HINTERNET* handle : {&session, &connection, &request}) {
      if (*handle != nullptr) InternetCloseHandle(*handle);
      *handle = nullptr;
    }
  }

  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
};

// A port outside 0..65535 is no port at all; it is not folded into one.
std::optional<INTERNET_PORT> PortFor(std::int32_t port) {
  if (port < 0 || port > 65535) return std::nullopt;
  return static_cast<INTERNET_PORT>(port);
}

HINTERNET Connect(HINTERNET session, const Text& address) {
  const std::optional<INTERNET_PORT> port = PortFor(UrlPortOf(address));
  if (!port) return nullptr;
  const Text host = UrlHostOf(address);
  return InternetConnectA(session, host.c_str(), *port, "", "", INTERNET_SERVICE_HTTP, 0, 0);
}

HINTERNET OpenRequest(HINTERNET connection, const Text& address) {
  const Text path = UrlPathOf(address);
  return HttpOpenRequestA(connection, "GET", path.c_str(), "HTTP/1.1", nullptr, nullptr, INTERNET_FLAG_RELOAD,
                          0);
}

void SetTimeouts(HINTERNET request) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_CONTROL_SEND_TIMEOUT}) {
    DWORD milliseconds = kTimeoutMs;
    InternetSetOptionA(request, option, &milliseconds, sizeof milliseconds);
  }
}

void Send(HINTERNET request, const Text& address) {
  const Text headers = BuildRequestHeaders(address);
  char no_body[1] = {};
  HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()), no_body, 0);
}

// Capacity grows eightfold, so a long body is copied to a new block seldom;
// capacity not yet written to takes no memory. Where the address space cannot
// give that much, the string's own, smaller growth takes over.
void AppendGrowing(Text& body, const char* bytes, std::size_t count) {
  if (body.size() + count > body.capacity()) {
    try {
      body.reserve(std::max(std::min(body.capacity(), body.max_size() / kGrowthFactor) * kGrowthFactor,
                            body.size() + count));
    } catch (const std::bad_alloc&) {
    }
  }
  body.append(bytes, count);
}

// The result ends before the first zero byte; the bytes after it are read but
// not kept. True once that byte has been seen.
bool AppendUpToZero(Text& body, const char* bytes, std::size_t count) {
  const auto* zero = static_cast<const char*>(std::memchr(bytes, 0, count));
  AppendGrowing(body, bytes, zero == nullptr ? count : static_cast<std::size_t>(zero - bytes));
  return zero != nullptr;
}

// The moment a fetch must be over by, and the bytes it may bring.
class FetchLimits {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FetchLimits(const FetchBounds& bounds)
      : most_bytes_(bounds.most_bytes), deadline_(Clock::now() + bounds.whole) {}

  bool Expired() const { return Clock::now() >= deadline_; }
  bool TooLong(std::size_t bytes) const { return bytes > most_bytes_; }

  // What is left, for the Internet layer, which then cuts short a call that
  // would run past the deadline; at least 1 ms, as 0 would mean no bound.
  DWORD MillisecondsLeft() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<std::int64_t>(left, 1, 0x7FFFFFFF));
  }

 private:
  std::size_t most_bytes_;
  Clock::time_point deadline_;
};

// Reads until a read brings nothing; events are processed before every read,
// the last one included. Once a zero byte has come the text is decided: what
// follows is read only while the bounds allow and never changes it. Before
// that, a text grown past the size bound or a fetch out of time is no answer.
std::optional<Text> ReadBodyUpToZero(HINTERNET request, const FetchLimits& limits) {
  Text body;
  bool zero_seen = false;
  std::size_t received = 0;
  std::array<char, kReadSize> buffer{};
  DWORD count = 1;
  while (count > 0) {
    rt::ProcessPendingEvents();
    if (limits.Expired()) break;
    count = 0;
    InternetReadFile(request, buffer.data(), kReadSize, &count);
    count = std::min(count, kReadSize);
    received += count;
    if (!zero_seen) zero_seen = AppendUpToZero(body, buffer.data(), count);
    if (limits.TooLong(received)) break;
  }
  // A read the layer cut short at the deadline ends the loop as the end of
  // the body would.
  if (limits.TooLong(body.size()) || (!zero_seen && limits.Expired())) return std::nullopt;
  return body;
}

}  // namespace

Text FetchWebText(const Text& address) { return FetchWebTextWithin(address, kFetchBounds); }

Text FetchWebTextWithin(const Text& address, const FetchBounds& bounds) {
  const FetchLimits limits(bounds);
  FetchHandles handles;
  handles.session = InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  if (handles.session == nullptr) return {};
  handles.connection = Connect(handles.session, address);
  if (handles.connection == nullptr) return {};
  handles.request = OpenRequest(handles.connection, address);
  if (handles.request == nullptr) return {};
  SetTimeouts(handles.request);
  SetRequestDeadline(handles.request, limits.MillisecondsLeft());
  Send(handles.request, address);
  std::optional<Text> body = ReadBodyUpToZero(handles.request, limits);
  handles.Close();
  return body ? std::move(*body) : Text();
}
