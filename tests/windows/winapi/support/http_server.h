#pragma once
// A scripted HTTP server on 127.0.0.1, at a port the system picks, living as
// long as one test. Each connection is served on a thread of its own: every
// request head read on it is recorded and handed to the script, and the reply
// is sent; the connection then waits for the next request, as a kept-alive
// connection does, unless the reply closes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Reply {
  std::string bytes;
  bool silent = false;  // nothing is sent; the connection stays open until the server stops
  bool close = false;   // the connection is closed once the bytes are sent
  // Asked again and again after `bytes`, each answer sent at once, until it
  // is empty, the peer has gone or the server stops; the connection is then
  // closed. For answers that drip or never end.
  std::function<std::string()> more = {};
};

class HttpServer {
 public:
  // `index` counts the server's requests from 1.
  using Script = std::function<Reply(const std::string& request, int index)>;

  explicit HttpServer(Script script);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Address(std::string_view path) const;
  // The request heads received so far, in order.
  std::vector<std::string> Requests() const;
  int Connections() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A response with a Content-Length and `extra_headers` (each ending "\r\n").
std::string HttpResponse(int status, std::string_view body, std::string_view extra_headers = "");
