/*
 * Serves scripted HTTP answers on a loopback port. The constructor binds the port and starts the
 * accepting thread, which gives each connection a detached thread; that one reads a request head,
 * records it, runs the script and goes round again while the script keeps the connection. One
 * mutex guards the records, the open sockets and the stop flag, and the condition variable tells
 * waiters of a stop or a finished connection. The free functions at the end build responses for
 * scripts.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";

// Port 0 in the zeroed address lets the system choose a free one, which getsockname can read back
// only after bind. The caller owns the returned descriptor; on failure it is closed before the
// throw.
int BoundListener(std::uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("bind/listen");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// The request head, or empty when the peer left before sending one.
std::string ReadHead(int socket) {
  std::string head;
  char chunk[4096];
  // Searches all bytes so far, as the blank line may be split between two reads. Bytes after it
  // stay in the result, so clients must send requests without a body and await each answer.
  while (head.find(kEndOfHead) == std::string::npos) {
    const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    head.append(chunk, static_cast<std::size_t>(got));
  }
  return head;
}

}  // namespace

// For "GET /x HTTP/1.1" the spaces are at 3 and 6, which gives the 2 characters from 4, "/x".
std::string Exchange::Target() const {
  const auto first = request_.find(' ');
  const auto second = request_.find(' ', first + 1);
  if (first == std::string::npos || second == std::string::npos) return {};
  return request_.substr(first + 1, second - first - 1);
}

// One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a departed client
// into false; otherwise SIGPIPE would end the test process.
bool Exchange::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void Exchange::HoldOpen() { server_.WaitForStop(); }

void Exchange::ResetOnClose() {
  const linger abortive{1, 0};  // close() then sends RST and drops what is unsent
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
  listener_ = BoundListener(port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Shuts down but does not close: this wakes threads blocked on the sockets, while Serve still
    // owns the descriptors.
    for (int socket : open_sockets_) shutdown(socket, SHUT_RDWR);
  }
  changed_.notify_all();
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  std::unique_lock lock(mutex_);
  // The detached threads use this object until their last step, so it must outlive them.
  changed_.wait(lock, [this] { return active_ == 0; });
}

std::string LoopbackServer::Address(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LoopbackServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<std::chrono::steady_clock::time_point> LoopbackServer::LastClosedByClient() const {
  const std::lock_guard lock(mutex_);
  return last_closed_by_client_;
}

int LoopbackServer::Connections() const {
  const std::lock_guard lock(mutex_);
  return connections_;
}

// A kept connection counts as active until its client closes it.
void LoopbackServer::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return active_ == 0; });
}

void LoopbackServer::WaitForStop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_; });
}

void LoopbackServer::AcceptLoop() {
  for (;;) {
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listener was shut down
    }
    const std::lock_guard lock(mutex_);
    // The destructor has already gone through the open sockets, so a late one must not be added.
    if (stopping_) {
      close(socket);
      return;
    }
    ++connections_;
    // Counted before the thread starts, so no waiter can miss it.
    ++active_;
    open_sockets_.insert(socket);
    std::thread([this, socket, connection = connections_] { Serve(socket, connection); }).detach();
  }
}

void LoopbackServer::Serve(int socket, int connection) {
  for (int index = 1;; ++index) {
    const std::string head = ReadHead(socket);
    if (head.empty()) {
      const std::lock_guard lock(mutex_);
      if (index > 1 && !stopping_) last_closed_by_client_ = std::chrono::steady_clock::now();
      break;
    }
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(head);
    }
    Exchange exchange(*this, socket, head, connection, index);
    // Runs without the lock, because a script may block, and HoldOpen takes the same mutex.
    script_(exchange);
    if (!exchange.keep_alive()) break;
  }
  const std::lock_guard lock(mutex_);
  // Erased before the close and under the same lock, since the system may reuse the number at once
  // for another socket.
  open_sockets_.erase(socket);
  close(socket);
  --active_;
  changed_.notify_all();
}

// Each extra header must bring its own line end, as in "Location: /final\r\n".
std::string HttpResponse(int status, std::string_view body, std::string_view extra_headers) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + std::string(extra_headers) + "\r\n" + std::string(body);
}

// Sizes are written in hexadecimal, 600 as "258". An empty chunk comes out as the end mark, so a
// client ignores the chunks after it.
std::string ChunkedResponse(const std::vector<std::string>& chunks) {
  std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[32];
  for (const std::string& chunk : chunks) {
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    response += size + chunk + "\r\n";
  }
  return response + "0\r\n\r\n";
}

std::uint16_t ClosedPort() {
  std::uint16_t port = 0;
  close(BoundListener(port));
  return port;
}
