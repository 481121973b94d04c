#pragma once
// One HTTP exchange over libcurl's multi interface. It moves only while a
// caller waits in Begin or Read, so nothing runs behind the caller's back.
// Body bytes wait in a buffer of about 64 KiB; when it is full the exchange
// pauses until the caller has read them, so memory does not grow with the body.
// Its connection comes from, and goes back to, the process's pool when no
// other exchange holds the pool; otherwise it is its own, closed at its end.
//
// Each phase has its own bound, as on the platform this layer stands in for:
// making the connection (name resolved included), sending the request, and
// then each silence while the response is awaited or read. A server that keeps
// sending, however slowly, is cut off only by the exchange's deadline, when it
// has one. The phases follow what libcurl
// documents: its call before a request is sent, whether it still waits to
// write, and the first byte of the answer.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "winapi/linux/wininet_curl.h"

namespace wininet {

enum class ProxyMode { Environment, None, Named };

struct ProxyChoice {
  ProxyMode mode = ProxyMode::None;
  std::string name;
  std::string bypass;
};

struct TransferSettings {
  std::string url;             // scheme, host and port of the first request
  std::string request_target;  // sent as it is in the first request line
  std::string verb = "GET";
  bool http_1_0 = false;
  bool follow_redirects = true;
  std::string user_agent;      // none sent when empty
  ProxyChoice proxy;
  std::vector<std::string> header_lines;
  std::chrono::milliseconds connect_timeout{60000};
  std::chrono::milliseconds send_timeout{60000};
  std::chrono::milliseconds receive_timeout{60000};  // while the response is awaited
  // The whole exchange's end at the latest, redirections included; none when empty.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

class Transfer {
 public:
  explicit Transfer(TransferSettings settings);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sends the request and waits for the response to begin, redirections
  // followed, each phase within its time-out. False when it did not begin.
  bool Begin();

  // Copies at most `size` body bytes into `into`, waiting at most `limit` for
  // the first of them. `count` is 0 at the end of the body (result true) and
  // after a failure or a time-out (result false); the exchange is then over.
  bool Read(char* into, std::size_t size, std::chrono::milliseconds limit, std::size_t& count);

  // Moves the exchange's deadline; a call waiting past it fails.
  void EndBy(std::chrono::steady_clock::time_point deadline) { settings_.deadline = deadline; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class State { Idle, Running, Finished, Failed };

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnConnected(void* self, char*, char*, int, int);
  enum class Phase { Connecting, Sending, Receiving };
  bool StillSending() const;
  void NoteRequestOut() noexcept;
  void EnterPhase(Phase phase) noexcept;
  void NoteTraffic() noexcept;
  std::chrono::milliseconds LimitOf(Phase phase) const noexcept;
  bool PastDeadline() const noexcept;
  Clock::time_point WaitEnd() const noexcept;
  std::size_t TakeBody(const char* data, std::size_t size) noexcept;
  std::size_t TakeHeader(const char* data, std::size_t size) noexcept;
  bool EndOfHeaders() noexcept;
  bool NoteRedirect() noexcept;

  bool BuildHeaderList();
  bool StartHop(const std::string& url, bool first);
  bool Configure(CURL* easy, const std::string& url, bool first);
  bool ConfigureVerb(CURL* easy) const;
  bool ConfigureProxy(CURL* easy) const;
  template <class Ready>
  void DriveUntil(Ready ready);
  void CollectFinished();
  void WaitForBody(std::chrono::milliseconds limit);
  void Resume();
  void Detach();
  bool JoinPool(CURL* easy);
  void Fail();
  bool ResponseBegun() const;
  std::size_t Buffered() const { return buffer_.size() - consumed_; }
  std::size_t TakeBuffered(char* into, std::size_t size);

  TransferSettings settings_;
  HeaderList headers_;
  MultiHandle multi_;
  bool in_pool_ = false;  // easy_ uses the pool's share
  EasyHandle easy_;
  Phase phase_ = Phase::Connecting;
  Clock::time_point deadline_;  // of the phase under way
  State state_ = State::Idle;
  std::string buffer_;
  std::size_t consumed_ = 0;
  bool paused_ = false;
  bool headers_final_ = false;
  std::string location_;  // of the response being received
  int redirects_followed_ = 0;
  std::string redirect_to_;
};

}  // namespace wininet
