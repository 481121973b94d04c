/*
 * Runs a scripted HTTP server on the loopback address for tests. One thread accepts connections
 * and gives each a thread of its own, which reads request heads, records them and sends what the
 * script replies. These threads share one State, whose mutex guards the stop flag, the counter,
 * the recorded requests and the thread list. Waits are short or tied to the stop flag, so the
 * destructor can end and join them all.
 */
#include "http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

struct HttpServer::State {
  // Set before the acceptor starts, like the listener and port, so the threads read it without the
  // lock. Connections may call it at the same time.
  Script script;
  SOCKET listener = INVALID_SOCKET;
  std::uint16_t port = 0;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  int connections = 0;
  std::vector<std::string> requests;
  std::vector<std::thread> threads;
  std::thread acceptor;

  void AcceptLoop();
  void Serve(SOCKET socket);
  int Record(const std::string& request);
  void HoldUntilStopped();
  bool ReadHead(SOCKET socket, std::string& pending, std::string& head);
  bool Stopping() const;
};

namespace {

// send may take only part of the bytes, so the rest is offered again until none is left.
bool SendAll(SOCKET socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Waits a moment for bytes or a connection. Waits stay short so that the
// server can stop: under Wine, another thread's shutdown does not end a
// blocked receive.
bool Readable(SOCKET socket) {
  fd_set sockets;
  FD_ZERO(&sockets);
  FD_SET(socket, &sockets);
  timeval moment{0, 50000};
  // A closed connection counts as readable too; the recv that follows then returns 0. Winsock
  // ignores the first argument.
  return select(0, &sockets, nullptr, nullptr, &moment) > 0;
}

}  // namespace

// Reads up to the blank line that ends a request head; false once the peer
// has gone or the server stops.
bool HttpServer::State::ReadHead(SOCKET socket, std::string& pending, std::string& head) {
  for (;;) {
    // Searched before receiving, since one recv may bring several heads; what follows the first
    // stays in pending for the next call. For "GET / HTTP/1.1" and a blank line, end is 14 and the
    // head takes 18 characters.
    const auto end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = pending.substr(0, end + 4);
      pending.erase(0, end + 4);
      return true;
    }
    if (Stopping()) return false;
    if (!Readable(socket)) continue;
    char buffer[4096];
    const int received = recv(socket, buffer, sizeof buffer, 0);
    if (received <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(received));
  }
}

bool HttpServer::State::Stopping() const {
  const std::lock_guard lock(mutex);
  return stopping;
}

// The number returned counts from 1 across all connections, and the script gets it as its second
// argument.
int HttpServer::State::Record(const std::string& request) {
  const std::lock_guard lock(mutex);
  requests.push_back(request);
  return static_cast<int>(requests.size());
}

void HttpServer::State::HoldUntilStopped() {
  std::unique_lock lock(mutex);
  // The condition is checked before waiting, so a stop that came earlier is not missed.
  stopped.wait(lock, [this] { return stopping; });
}

void HttpServer::State::Serve(SOCKET socket) {
  std::string pending, head;
  while (ReadHead(socket, pending, head)) {
    const Reply reply = script(head, Record(head));
    if (reply.silent) {
      HoldUntilStopped();
      break;
    }
    if (!SendAll(socket, reply.bytes) || reply.close) break;
    if (reply.more) {
      // An empty piece ends the body, and closing the socket then marks its end for a reply
      // without a length. A stop is noticed only between pieces.
      for (std::string piece = reply.more(); !piece.empty() && !Stopping() && SendAll(socket, piece);
           piece = reply.more()) {
      }
      break;
    }
  }
  closesocket(socket);
}

void HttpServer::State::AcceptLoop() {
  while (!Stopping()) {
    if (!Readable(listener)) continue;
    const SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    const std::lock_guard lock(mutex);
    ++connections;
    threads.emplace_back([this, client] { Serve(client); });
  }
}

HttpServer::HttpServer(Script script) : state_(std::make_unique<State>()) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("no Winsock");
  state_->script = std::move(script);
  state_->listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  // The port was left at zero, so bind picks a free one and getsockname reads it back.
  if (state_->listener == INVALID_SOCKET ||
      bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(state_->listener, SOMAXCONN) != 0 ||
      getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no listening socket");
  }
  state_->port = ntohs(address.sin_port);
  state_->acceptor = std::thread([state = state_.get()] { state->AcceptLoop(); });
}

HttpServer::~HttpServer() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  // The acceptor goes first: after it no thread is added, so the list can be walked without the
  // lock. Holding the lock here would block threads that still need it to see the stop.
  state_->acceptor.join();
  closesocket(state_->listener);
  for (std::thread& thread : state_->threads) thread.join();
  WSACleanup();
}

std::uint16_t HttpServer::port() const { return state_->port; }

std::string HttpServer::Address(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}

std::vector<std::string> HttpServer::Requests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->requests;
}

int HttpServer::Connections() const {
  const std::lock_guard lock(state_->mutex);
  return state_->connections;
}

// Each extra header must bring its own line end, because the blank line follows directly.
std::string HttpResponse(int status, std::string_view body, std::string_view extra_headers) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + std::string(extra_headers) + "\r\n" + std::string(body);
}
