// bench_fetch_server: serves GET /<n> with a body of n bytes (letters, no zero
// byte) on 127.0.0.1, one thread per connection. Prints its port, then serves
// until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

const std::string kBlock = [] {
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
  return block;
}();

bool SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string ReadHead(int socket) {
  std::string head;
  char chunk[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    head.append(chunk, static_cast<std::size_t>(got));
  }
  return head;
}

std::size_t RequestedSize(const std::string& head) {
  const std::size_t slash = head.find('/');
  if (slash == std::string::npos) return 0;
  return std::strtoull(head.c_str() + slash + 1, nullptr, 10);
}

void Serve(int socket) {
  const std::string head = ReadHead(socket);
  if (!head.empty()) {
    std::size_t left = RequestedSize(head);
    bool ok = SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                                  std::to_string(left) + "\r\n\r\n");
    while (ok && left > 0) {
      const std::size_t piece = left < kBlock.size() ? left : kBlock.size();
      ok = SendAll(socket, std::string_view(kBlock).substr(0, piece));
      left -= piece;
    }
  }
  close(socket);
}

}  // namespace

int main() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("bench_fetch_server");
    return 1;
  }
  std::printf("%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
  std::fflush(stdout);
  for (;;) {
    const int socket = accept(listener, nullptr, nullptr);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return 1;
    }
    std::thread(Serve, socket).detach();
  }
}
