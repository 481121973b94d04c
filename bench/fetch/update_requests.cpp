// bench_update_requests [--no-pool] HOST:PORT
// The update check's two requests, one after the other, as the program makes
// them at start-up. With --no-pool the kept-alive connections are closed
// between the two, so the second request pays for a connection of its own.
// Prints the two bodies' lengths and the milliseconds the two requests took;
// fails unless the flag came back as "1".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/fetch.h"
#include "runtime/runtime.h"
#include "winapi/linux/wininet_pool.h"

namespace rt {
void ProcessPendingEvents() {}
}  // namespace rt

int main(int argc, char** argv) {
  const bool pool = !(argc == 3 && std::strcmp(argv[1], "--no-pool") == 0);
  if (argc != (pool ? 2 : 3)) {
    std::fprintf(stderr, "usage: bench_update_requests [--no-pool] HOST:PORT\n");
    return 2;
  }
  const std::string host = argv[argc - 1];
  const auto start = std::chrono::steady_clock::now();
  const Text page = FetchWebText("http://" + host + "/yz/zxb.txt");
  if (!pool) wininet::ConnectionPool::Instance().CloseIdle();
  const Text flag = FetchWebText("http://" + host + "/yz/0113.txt");
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%zu %zu %.2f\n", page.size(), flag.size(), took.count());
  return flag == "1" ? 0 : 1;
}
