// The web text fetch against a misbehaving network, as one table: each case
// names a server's behaviour, the path it is fetched by, and what comes back.
// Every case must also leave no handle of the Internet layer and no file
// descriptor behind. The whole test runs in a private network namespace
// (tests/faults/privately --net), where no name server can be reached.
#include <dirent.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "net/fetch.h"
#include "net/request_headers.h"
#include "net/url.h"
#include "support/loopback_server.h"
#include "winapi/wininet.h"
#include "winapi/wininet_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr DWORD kShortTimeoutMs = 500;
constexpr std::size_t kHugeBody = 100'000'000;

// Letters only, so that the body holds no zero byte.
char PatternByte(std::size_t i) { return static_cast<char>('a' + i % 26); }

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

int OpenDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int count = 0;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
}

// How a case fetches.
enum class Path {
  FetchWebText,  // the routine itself, with its built-in time-outs of 18000 ms
  ShortTimeouts, // the same calls of the Internet layer, with time-outs of 500 ms
};

// The calls FetchWebText makes, with every time-out set to `timeout_ms` on
// the request handle.
Text FetchWithTimeouts(const Text& address, DWORD timeout_ms) {
  HINTERNET session = InternetOpenA("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
                                    INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  HINTERNET connection = InternetConnectA(session, UrlHostOf(address).c_str(),
                                          static_cast<INTERNET_PORT>(UrlPortOf(address)), "", "",
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", UrlPathOf(address).c_str(), "HTTP/1.1", nullptr,
                                       nullptr, INTERNET_FLAG_RELOAD, 0);
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_CONTROL_SEND_TIMEOUT}) {
    DWORD value = timeout_ms;
    InternetSetOptionA(request, option, &value, sizeof value);
  }
  const Text headers = BuildRequestHeaders(address);
  HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0);
  Text body;
  std::array<char, 512> buffer{};
  DWORD count = 1;
  bool zero_seen = false;
  while (count > 0) {
    InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &count);
    for (DWORD i = 0; i < count && !zero_seen; ++i) {
      zero_seen = buffer[i] == '\0';
      if (!zero_seen) body += buffer[i];
    }
  }
  for (HINTERNET handle : {session, connection, request}) {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
  return body;
}

// Where a case sends its request.
enum class Target { Server, ClosedPort, UnresolvableName };

struct FaultCase {
  const char* name;
  LoopbackServer::Script server;  // how the server behaves
  Target target;
  std::vector<Path> paths;
  std::function<void(const Text& result)> expect;
  std::function<void(const LoopbackServer&)> expect_of_server;  // may be empty
  std::vector<std::pair<const char*, const char*>> environment;  // set for the fetch; "PROXY": a dead proxy
};

void Answer(Exchange& exchange, const std::string& response) { exchange.Send(response); }

std::function<void(const Text&)> Is(std::string expected) {
  return [expected](const Text& result) {
    EXPECT_EQ(result.size(), expected.size());
    EXPECT_TRUE(result == expected) << "first bytes: " << result.substr(0, 60);
  };
}

const std::string kHead1000 = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";

const FaultCase kCases[] = {
    {"refused", nullptr, Target::ClosedPort, {Path::FetchWebText, Path::ShortTimeouts}, Is(""), {}, {}},
    // No name server is reachable here, so the lookup must fail at once.
    {"name_that_does_not_resolve", nullptr, Target::UnresolvableName, {Path::FetchWebText, Path::ShortTimeouts},
     Is(""), {}, {}},
    {"stall_before_the_headers", [](Exchange& e) { e.HoldOpen(); }, Target::Server, {Path::ShortTimeouts},
     Is(""), {}, {}},
    {"stall_mid_body",
     [](Exchange& e) {
       e.Send(kHead1000 + Pattern(600));
       e.HoldOpen();
     },
     Target::Server, {Path::ShortTimeouts}, Is(Pattern(600)), {}, {}},
    {"reset_mid_body",
     [](Exchange& e) {
       e.Send(kHead1000 + Pattern(600));
       std::this_thread::sleep_for(milliseconds(200));  // the bytes sent arrive before the reset
       e.ResetOnClose();
     },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts}, Is(Pattern(600)), {}, {}},
    {"hang_up_mid_body", [](Exchange& e) { e.Send(kHead1000 + Pattern(600)); }, Target::Server,
     {Path::FetchWebText, Path::ShortTimeouts}, Is(Pattern(600)), {}, {}},
    {"not_found", [](Exchange& e) { Answer(e, HttpResponse(404, "<h1>Not Found</h1>")); }, Target::Server,
     {Path::FetchWebText, Path::ShortTimeouts}, Is("<h1>Not Found</h1>"), {}, {}},
    {"server_error", [](Exchange& e) { Answer(e, HttpResponse(500, "oops")); }, Target::Server,
     {Path::FetchWebText, Path::ShortTimeouts}, Is("oops"), {}, {}},
    {"redirect_loop", [](Exchange& e) { Answer(e, HttpResponse(302, "again", "Location: /loop\r\n")); },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts}, Is(""),
     [](const LoopbackServer& server) { EXPECT_EQ(server.Requests().size(), 11u); }, {}},
    {"malformed_chunk_size",
     [](Exchange& e) {
       Answer(e, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n");
     },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts}, Is("hello"), {}, {}},
    {"chunked_body_cut_short",
     [](Exchange& e) { Answer(e, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n40\r\nabc"); },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts}, Is("helloabc"), {}, {}},
    {"hundred_megabytes",
     [](Exchange& e) {
       if (!e.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHugeBody) + "\r\n\r\n")) return;
       const std::string block = Pattern(26 * 10000);  // whole alphabets, so blocks join seamlessly
       for (std::size_t sent = 0; sent < kHugeBody; sent += block.size()) {
         if (!e.Send(std::string_view(block).substr(0, std::min(block.size(), kHugeBody - sent)))) return;
       }
     },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts},
     [](const Text& result) {
       ASSERT_EQ(result.size(), kHugeBody);
       for (std::size_t i = 0; i < result.size(); i += 4093) ASSERT_EQ(result[i], PatternByte(i)) << i;
     },
     {}, {}},
    // One byte a second: the receive time-out of 500 ms ends the fetch after
    // the first byte, instead of the drip running on for 20 s.
    {"one_byte_a_second",
     [](Exchange& e) {
       if (!e.Send("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\na")) return;
       for (int i = 0; i < 19; ++i) {
         std::this_thread::sleep_for(seconds(1));
         if (!e.Send("b")) return;
       }
     },
     Target::Server, {Path::ShortTimeouts}, Is("a"), {}, {}},
    {"zero_byte_inside", [](Exchange& e) { Answer(e, HttpResponse(200, std::string("ab\0cd", 5))); },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts}, Is("ab"), {}, {}},
    {"zero_byte_first", [](Exchange& e) { Answer(e, HttpResponse(200, std::string("\0cd", 3))); },
     Target::Server, {Path::FetchWebText, Path::ShortTimeouts}, Is(""), {}, {}},
    // Every proxy variable points at a port where nothing listens; the fetch
    // goes straight to the server all the same.
    {"proxy_variables_set", [](Exchange& e) { Answer(e, HttpResponse(200, "direct")); }, Target::Server,
     {Path::FetchWebText, Path::ShortTimeouts}, Is("direct"),
     [](const LoopbackServer& server) { EXPECT_EQ(server.Requests().size(), 1u); },
     {{"http_proxy", "PROXY"}, {"HTTP_PROXY", "PROXY"}, {"all_proxy", "PROXY"}, {"ALL_PROXY", "PROXY"},
      {"no_proxy", ""}, {"NO_PROXY", ""}}},
};

struct Run {
  const FaultCase* fault;
  Path path;
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.fault->name; }

std::vector<Run> AllRuns() {
  std::vector<Run> runs;
  for (const FaultCase& fault : kCases) {
    for (Path path : fault.paths) runs.push_back({&fault, path});
  }
  return runs;
}

// Sets variables for the life of the object, and restores them after.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class FetchFault : public testing::TestWithParam<Run> {
 protected:
  // libCurl's one-time start opens what it keeps for the process; that
  // happens before any count is taken.
  static void SetUpTestSuite() {
    LoopbackServer server([](Exchange& e) { e.Send(HttpResponse(200, "1")); });
    FetchWebText(server.Address("/"));
    FetchWithTimeouts(server.Address("/"), kShortTimeoutMs);
  }
};

std::string AddressFor(Target target, const LoopbackServer* server) {
  switch (target) {
    case Target::Server:
      return server->Address("/f");
    case Target::ClosedPort:
      return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/f";
    case Target::UnresolvableName:
      return "http://nothing.invalid/f";
  }
  return {};
}

TEST_P(FetchFault, EndsAsDesignedAndLeavesNothingOpen) {
  const FaultCase& fault = *GetParam().fault;
  const Path path = GetParam().path;
  const int descriptors_before = OpenDescriptors();

  Text result;
  Clock::duration took{};
  {
    std::unique_ptr<LoopbackServer> server;
    if (fault.server) server = std::make_unique<LoopbackServer>(fault.server);
    std::vector<std::pair<std::string, std::string>> environment;
    const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    for (const auto& [name, value] : fault.environment) {
      environment.emplace_back(name, std::string(value) == "PROXY" ? dead_proxy : value);
    }
    const std::string address = AddressFor(fault.target, server.get());
    ScopedEnvironment scoped(environment);
    const auto start = Clock::now();
    result = path == Path::FetchWebText ? FetchWebText(address) : FetchWithTimeouts(address, kShortTimeoutMs);
    took = Clock::now() - start;
    if (fault.expect_of_server) fault.expect_of_server(*server);
  }  // the server has stopped and closed its side

  fault.expect(result);
  // Well inside the time-outs in force: nothing waited on a time-out it
  // should not have, and the short ones were obeyed.
  const auto bound = path == Path::FetchWebText ? seconds(15) : seconds(8);
  EXPECT_LT(took, bound) << "took " << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
  EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u);
  EXPECT_EQ(OpenDescriptors(), descriptors_before);
}

INSTANTIATE_TEST_SUITE_P(Table, FetchFault, testing::ValuesIn(AllRuns()), [](const auto& info) {
  return std::string(info.param.fault->name) +
         (info.param.path == Path::FetchWebText ? "_FetchWebText" : "_ShortTimeouts");
});

}  // namespace
