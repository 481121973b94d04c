// bench_fetch URL           one FetchWebText of URL, within bounds raised past
//                           the bodies measured; prints the length of the result
// bench_fetch --layer URL   the same requests and 512-byte reads through the
//                           Windows Internet layer, bytes counted and dropped,
//                           to tell the layer's cost from the cost of keeping
//                           the body in memory
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "net/fetch.h"
#include "net/url.h"
#include "runtime/runtime.h"
#include "winapi/wininet.h"

namespace rt {
void ProcessPendingEvents() {}
}  // namespace rt

namespace {

std::size_t CountThroughLayer(const Text& address) {
  HINTERNET session = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  const Text host = UrlHostOf(address);
  const Text path = UrlPathOf(address);
  HINTERNET connection = InternetConnectA(session, host.c_str(), static_cast<INTERNET_PORT>(UrlPortOf(address)),
                                          "", "", INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request =
      HttpOpenRequestA(connection, "GET", path.c_str(), "HTTP/1.1", nullptr, nullptr, INTERNET_FLAG_RELOAD, 0);
  HttpSendRequestA(request, "Accept: */*\r\n", 13, nullptr, 0);
  char buffer[512];
  std::size_t total = 0;
  DWORD count = 1;
  while (count > 0) {
    count = 0;
    InternetReadFile(request, buffer, sizeof buffer, &count);
    total += count;
  }
  InternetCloseHandle(session);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--layer") == 0) {
    std::printf("%zu\n", CountThroughLayer(argv[2]));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_fetch [--layer] URL\n");
    return 2;
  }
  // The program's own bounds would end these bodies at 64 KiB; what is
  // measured is the reading and keeping of a long body.
  const FetchBounds unbounded{std::numeric_limits<std::size_t>::max(), std::chrono::hours(1)};
  std::printf("%zu\n", FetchWebTextWithin(argv[1], unbounded).size());
  return 0;
}
