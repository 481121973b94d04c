#pragma once
// A scripted HTTP server on 127.0.0.1 (ephemeral port), one thread per
// connection. Each connection reads one request head and hands it to the
// script, which answers, stalls or hangs up as the test needs; a script that
// calls KeepAlive has the next request on that connection read and handed to
// it in turn.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class LoopbackServer;

class Exchange {
 public:
  Exchange(LoopbackServer& server, int socket, std::string request, int connection, int index)
      : server_(server), socket_(socket), request_(std::move(request)), connection_(connection), index_(index) {}

  const std::string& request() const { return request_; }
  // The connection's number (1 for the server's first) and the request's
  // number on it (1 for its first).
  int connection() const { return connection_; }
  int index() const { return index_; }
  // The request target of the request line.
  std::string Target() const;
  // Writes all of `bytes`; false once the peer has gone.
  bool Send(std::string_view bytes);
  // Keeps the connection open, silent, until the server stops.
  void HoldOpen();
  // Ends the connection with a reset instead of an orderly close once the
  // script returns.
  void ResetOnClose();
  // Once the script returns, waits on this connection for another request.
  void KeepAlive() { keep_alive_ = true; }
  bool keep_alive() const { return keep_alive_; }

 private:
  LoopbackServer& server_;
  int socket_;
  std::string request_;
  int connection_;
  int index_;
  bool keep_alive_ = false;
};

class LoopbackServer {
 public:
  using Script = std::function<void(Exchange&)>;

  explicit LoopbackServer(Script script);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Address(std::string_view path) const;
  // The heads of the requests received so far, in order.
  std::vector<std::string> Requests() const;
  int Connections() const;
  // When the client last closed a connection the server was keeping alive;
  // empty when none has been.
  std::optional<std::chrono::steady_clock::time_point> LastClosedByClient() const;
  // Waits until no connection is being served.
  void WaitIdle();

 private:
  friend class Exchange;
  void AcceptLoop();
  void Serve(int socket, int connection);
  void WaitForStop();

  Script script_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  int connections_ = 0;
  int active_ = 0;
  std::set<int> open_sockets_;
  std::vector<std::string> requests_;
  std::optional<std::chrono::steady_clock::time_point> last_closed_by_client_;
  std::thread acceptor_;
};

// A response with a Content-Length and `extra_headers` (each ending "\r\n").
std::string HttpResponse(int status, std::string_view body, std::string_view extra_headers = "");

// A chunked response whose body is the concatenation of `chunks`.
std::string ChunkedResponse(const std::vector<std::string>& chunks);

// A port on 127.0.0.1 where nothing listens.
std::uint16_t ClosedPort();
