#include "winapi/linux/wininet_transfer.h"

#include <sys/select.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "winapi/linux/wininet_parts.h"
#include "winapi/linux/wininet_pool.h"

namespace wininet {

namespace {

constexpr std::size_t kPauseAt = 64 * 1024;     // buffered body bytes that pause the exchange
constexpr long kReceiveChunk = 64 * 1024;       // libcurl's receive buffer
constexpr int kMostRedirects = 10;
constexpr std::int64_t kLongestPollMs = 1000;

template <class Value>
bool Set(CURL* easy, CURLoption option, Value value) {
  return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsWebAddress(std::string_view url) {
  return StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://");
}

}  // namespace

Transfer::Transfer(TransferSettings settings) : settings_(std::move(settings)) {}

Transfer::~Transfer() { Detach(); }

bool Transfer::Begin() {
  if (state_ != State::Idle) return false;
  multi_.reset(curl_multi_init());
  if (!multi_ || !BuildHeaderList() || !StartHop(settings_.url, true)) {
    Fail();
    return false;
  }
  state_ = State::Running;
  DriveUntil([this] { return ResponseBegun(); });
  if (!ResponseBegun()) Fail();
  return ResponseBegun();
}

bool Transfer::Read(char* into, std::size_t size, std::chrono::milliseconds limit, std::size_t& count) {
  count = 0;
  if (PastDeadline()) {  // what is buffered came too late to count
    Fail();
    return false;
  }
  if (size == 0) return state_ == State::Running || state_ == State::Finished;
  if (Buffered() == 0 && state_ == State::Running) WaitForBody(limit);
  count = TakeBuffered(into, size);
  return count > 0 || state_ == State::Finished;
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  return static_cast<Transfer*>(self)->TakeBody(data, size * count);
}

std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  return static_cast<Transfer*>(self)->TakeHeader(data, size * count);
}

// libcurl calls this once the connection is made (or taken from the pool),
// right before it starts sending the request.
int Transfer::OnConnected(void* self, char*, char*, int, int) {
  static_cast<Transfer*>(self)->EnterPhase(Phase::Sending);
  return CURL_PREREQFUNC_OK;
}

// The request is out once libcurl no longer waits to write: no request here
// has a body, so after the request it only reads. A socket numbered past
// FD_SETSIZE never shows in the set; the request then counts as out, and its
// sending is bounded by the receive time-out instead.
bool Transfer::StillSending() const {
  fd_set reading, writing, failing;
  FD_ZERO(&reading);
  FD_ZERO(&writing);
  FD_ZERO(&failing);
  int highest = -1;
  if (curl_multi_fdset(multi_.get(), &reading, &writing, &failing, &highest) != CURLM_OK) return false;
  for (int fd = 0; fd <= highest; ++fd) {
    if (FD_ISSET(fd, &writing)) return true;
  }
  return false;
}

void Transfer::NoteRequestOut() noexcept {
  if (phase_ == Phase::Sending && !StillSending()) EnterPhase(Phase::Receiving);
}

std::size_t Transfer::TakeBody(const char* data, std::size_t size) noexcept {
  NoteTraffic();
  if (Buffered() >= kPauseAt) {
    paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  try {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
    buffer_.append(data, size);
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }
  return size;
}

// The first byte of the answer ends the sending, whatever libcurl still
// meant to write.
std::size_t Transfer::TakeHeader(const char* data, std::size_t size) noexcept {
  const std::string_view line(data, size);
  if (phase_ == Phase::Sending) EnterPhase(Phase::Receiving);
  NoteTraffic();
  if (line == "\r\n" || line == "\n") return EndOfHeaders() ? size : 0;
  try {
    if (StartsWithIgnoringCase(line, "HTTP/")) location_.clear();
    if (StartsWithIgnoringCase(line, "Location:")) location_ = HeaderValueOf(line);
  } catch (...) {
    return 0;
  }
  return size;
}

// False stops the exchange at the end of a redirection's headers, before its
// body; the next request then starts outside libcurl's call.
bool Transfer::EndOfHeaders() noexcept {
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return true;  // an interim response: the real one follows
  if (settings_.follow_redirects && IsRedirectStatus(status) && !location_.empty()) return NoteRedirect();
  headers_final_ = true;
  return true;
}

bool Transfer::NoteRedirect() noexcept {
  if (redirects_followed_ >= kMostRedirects) return false;  // ends as a failure
  try {
    char* current = nullptr;
    curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &current);
    std::string next = current == nullptr ? std::string() : ResolvedReference(current, location_);
    if (!IsWebAddress(next)) {
      headers_final_ = true;  // not followed: this response is the answer
      return true;
    }
    redirect_to_ = std::move(next);
  } catch (...) {
    redirect_to_.clear();
  }
  return false;
}

bool Transfer::BuildHeaderList() {
  for (const std::string& line : settings_.header_lines) {
    if (!AppendHeader(headers_, line)) return false;
  }
  return true;
}

bool Transfer::StartHop(const std::string& url, bool first) {
  Detach();
  easy_.reset(curl_easy_init());
  if (!easy_ || !Configure(easy_.get(), url, first) || !JoinPool(easy_.get()) ||
      curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
    Detach();
    return false;
  }
  EnterPhase(Phase::Connecting);
  headers_final_ = false;
  paused_ = false;
  location_.clear();
  return true;
}

bool Transfer::Configure(CURL* easy, const std::string& url, bool first) {
  using Callback = std::size_t (*)(char*, std::size_t, std::size_t, void*);
  const long version = settings_.http_1_0 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1;
  const bool ok = Set(easy, CURLOPT_URL, url.c_str()) && Set(easy, CURLOPT_PROTOCOLS_STR, "http,https") &&
                  Set(easy, CURLOPT_NOSIGNAL, 1L) && Set(easy, CURLOPT_HTTP_VERSION, version) &&
                  Set(easy, CURLOPT_HTTPHEADER, headers_.get()) &&
                  Set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count())) &&
                  Set(easy, CURLOPT_BUFFERSIZE, kReceiveChunk) && Set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
                  Set(easy, CURLOPT_WRITEFUNCTION, static_cast<Callback>(&Transfer::OnBody)) &&
                  Set(easy, CURLOPT_WRITEDATA, this) &&
                  Set(easy, CURLOPT_HEADERFUNCTION, static_cast<Callback>(&Transfer::OnHeader)) &&
                  Set(easy, CURLOPT_HEADERDATA, this) &&
                  Set(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected) && Set(easy, CURLOPT_PREREQDATA, this) &&
                  Set(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(ConnectionPool::kIdleLimit.count())) &&
                  ConfigureVerb(easy) && ConfigureProxy(easy);
  if (!ok) return false;
  if (!settings_.user_agent.empty() && !Set(easy, CURLOPT_USERAGENT, settings_.user_agent.c_str())) return false;
  return !first || Set(easy, CURLOPT_REQUEST_TARGET, settings_.request_target.c_str());
}

// A pool that cannot be had, or that another exchange holds, is no failure:
// the exchange then makes its own connection, as it would for a host not met
// before.
bool Transfer::JoinPool(CURL* easy) {
  CURLSH* share = ConnectionPool::Instance().Borrow();
  if (share == nullptr) return true;
  in_pool_ = true;
  return Set(easy, CURLOPT_SHARE, share);
}

bool Transfer::ConfigureVerb(CURL* easy) const {
  if (settings_.verb == "GET") return Set(easy, CURLOPT_HTTPGET, 1L);
  if (settings_.verb == "HEAD") return Set(easy, CURLOPT_NOBODY, 1L);
  return Set(easy, CURLOPT_CUSTOMREQUEST, settings_.verb.c_str());
}

bool Transfer::ConfigureProxy(CURL* easy) const {
  switch (settings_.proxy.mode) {
    case ProxyMode::Environment:
      return true;
    case ProxyMode::None:  // an empty proxy also silences the proxy variables
      return Set(easy, CURLOPT_PROXY, "") && Set(easy, CURLOPT_NOPROXY, "*");
    case ProxyMode::Named:
      return Set(easy, CURLOPT_PROXY, settings_.proxy.name.c_str()) &&
             Set(easy, CURLOPT_NOPROXY, settings_.proxy.bypass.c_str());
  }
  return false;
}

// The phase's deadline moves as the exchange moves from phase to phase and as
// bytes arrive; a phase that outlasts its bound ends the wait, and the
// exchange's own deadline ends the exchange.
template <class Ready>
void Transfer::DriveUntil(Ready ready) {
  while (state_ == State::Running && !ready()) {
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) return Fail();
    CollectFinished();
    if (state_ != State::Running || ready()) return;
    NoteRequestOut();
    if (PastDeadline()) return Fail();
    const std::int64_t left = std::chrono::ceil<std::chrono::milliseconds>(WaitEnd() - Clock::now()).count();
    if (left <= 0) return;
    const int wait = static_cast<int>(std::min(left, kLongestPollMs));
    int events = 0;
    if (curl_multi_poll(multi_.get(), nullptr, 0, wait, &events) != CURLM_OK) return Fail();
    if (events > 0) NoteTraffic();  // bytes came or went, a header line's or the body's alike
  }
}

void Transfer::CollectFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode result = message->data.result;  // the message dies with the handle
    Detach();
    if (!redirect_to_.empty()) {
      const std::string next = std::exchange(redirect_to_, {});
      ++redirects_followed_;
      if (!StartHop(next, false)) Fail();
      return;
    }
    state_ = result == CURLE_OK ? State::Finished : State::Failed;
    return;
  }
}

void Transfer::WaitForBody(std::chrono::milliseconds limit) {
  settings_.receive_timeout = limit;
  EnterPhase(Phase::Receiving);
  Resume();
  DriveUntil([this] { return Buffered() > 0; });
  if (Buffered() == 0 && state_ == State::Running) Fail();  // nothing within the receive time-out
}

void Transfer::EnterPhase(Phase phase) noexcept {
  phase_ = phase;
  deadline_ = Clock::now() + LimitOf(phase);
}

// The connection's own bound is not stretched by traffic: only the time-out
// of a phase in which bytes move starts again with each move.
void Transfer::NoteTraffic() noexcept {
  if (phase_ != Phase::Connecting) deadline_ = Clock::now() + LimitOf(phase_);
}

std::chrono::milliseconds Transfer::LimitOf(Phase phase) const noexcept {
  switch (phase) {
    case Phase::Connecting:
      return settings_.connect_timeout;
    case Phase::Sending:
      return settings_.send_timeout;
    case Phase::Receiving:
      return settings_.receive_timeout;
  }
  return settings_.receive_timeout;
}

bool Transfer::PastDeadline() const noexcept { return settings_.deadline && Clock::now() >= *settings_.deadline; }

// The earlier of the phase's deadline and the exchange's.
Transfer::Clock::time_point Transfer::WaitEnd() const noexcept {
  return settings_.deadline ? std::min(deadline_, *settings_.deadline) : deadline_;
}

void Transfer::Resume() {
  if (!paused_ || !easy_) return;
  paused_ = false;
  if (curl_easy_pause(easy_.get(), CURLPAUSE_CONT) != CURLE_OK) Fail();
}

// Taken off its multi handle, an exchange that ended cleanly leaves its
// connection idle in the pool; one cut short closes it.
void Transfer::Detach() {
  if (easy_ && multi_) curl_multi_remove_handle(multi_.get(), easy_.get());
  easy_.reset();
  if (in_pool_) ConnectionPool::Instance().GiveBack();
  in_pool_ = false;
}

void Transfer::Fail() {
  Detach();
  state_ = State::Failed;
}

bool Transfer::ResponseBegun() const {
  return headers_final_ || Buffered() > 0 || state_ == State::Finished;
}

std::size_t Transfer::TakeBuffered(char* into, std::size_t size) {
  const std::size_t count = std::min(size, Buffered());
  std::memcpy(into, buffer_.data() + consumed_, count);
  consumed_ += count;
  if (consumed_ == buffer_.size()) {
    buffer_.clear();
    consumed_ = 0;
  }
  return count;
}

}  // namespace wininet
