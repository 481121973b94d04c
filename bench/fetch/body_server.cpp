// bench_fetch_server: serves GET /<n> with a body of n bytes (letters, no zero
// byte) on 127.0.0.1, one thread per connection. Prints its port, then serves
// until killed.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "loopback_listener.h"

namespace {

// One block shared read-only by all connection threads, so a long body needs no memory of its own.
// 1048576 leaves 22 when divided by 26, so a block ends in 'v' and the next one starts again at
// 'a'.
const std::string kBlock = [] {
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
  return block;
}();

std::string ReadHead(int socket) {
  std::string head;
  char chunk[4096];
  // The blank line may arrive split over two reads, so the whole head is searched again after each
  // one.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    // A client that leaves before the blank line gives an empty head, and Serve then sends
    // nothing.
    if (got <= 0) return {};
    head.append(chunk, static_cast<std::size_t>(got));
  }
  return head;
}

std::size_t RequestedSize(const std::string& head) {
  const std::size_t slash = head.find('/');
  if (slash == std::string::npos) return 0;
  // Parsing stops at the first non-digit: "GET /1000 HTTP/1.1" gives 1000, and "GET / HTTP/1.1"
  // gives 0.
  return std::strtoull(head.c_str() + slash + 1, nullptr, 10);
}

void Serve(int socket) {
  const std::string head = ReadHead(socket);
  if (!head.empty()) {
    std::size_t left = RequestedSize(head);
    bool ok = bench::SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                                  std::to_string(left) + "\r\n\r\n");
    while (ok && left > 0) {
      // A body of 2.5 MiB goes out as pieces of 1, 1 and 0.5 MiB.
      const std::size_t piece = left < kBlock.size() ? left : kBlock.size();
      ok = bench::SendAll(socket, std::string_view(kBlock).substr(0, piece));
      left -= piece;
    }
  }
  // The detached thread owns the socket, so every path has to end here.
  close(socket);
}

}  // namespace

int main() {
  return bench::ServeForever("bench_fetch_server", Serve);
}
