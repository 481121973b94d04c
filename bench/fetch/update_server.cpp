// bench_update_server DELAY_MS: the update site's two files on 127.0.0.1,
// connections kept alive, each new connection held back DELAY_MS before it is
// served (the cost of setting up a connection to a distant server). Prints its
// port, then serves until killed.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "loopback_listener.h"

namespace {

// The next request head on the connection; empty once the client has gone.
std::string ReadHead(int socket, std::string& pending) {
  char chunk[4096];
  for (;;) {
    const std::size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string head = pending.substr(0, end + 4);
      pending.erase(0, end + 4);
      return head;
    }
    const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    pending.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string BodyFor(const std::string& head) {
  return head.rfind("GET /yz/0113.txt ", 0) == 0 ? "1" : "http://127.0.0.1/download/\r\n";
}

void Serve(int socket, int delay_ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  std::string pending;
  for (;;) {
    const std::string head = ReadHead(socket, pending);
    if (head.empty()) break;
    const std::string body = BodyFor(head);
    if (!bench::SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body)) {
      break;
    }
  }
  close(socket);
}

}  // namespace

int main(int argc, char** argv) {
  const int delay_ms = argc > 1 ? std::atoi(argv[1]) : 50;
  return bench::ServeForever("bench_update_server", [delay_ms](int socket) { Serve(socket, delay_ms); });
}
