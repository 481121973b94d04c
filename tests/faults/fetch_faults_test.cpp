// The web text fetch against a misbehaving network, as tables: each case
// names a server's behaviour and what comes back. Every case must also leave
// no handle of the Internet layer and, once the pool of kept-alive connections
// is closed, no file descriptor behind. The slow cases, where the server falls
// silent or drips, wait out the fetch's real time-outs of 18 s side by side.
// The whole test runs in a private network namespace (tests/faults/privately
// --net), where no name server can be reached.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "net/fetch.h"
#include "support/loopback_server.h"
#include "winapi/linux/wininet_pool.h"
#include "winapi/linux/wininet_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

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

// Where a case sends its request.
enum class Target { Server, ClosedPort, UnresolvableName };

struct FaultCase {
  const char* name;
  LoopbackServer::Script server;  // how the server behaves
  Target target;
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
    {"refused", nullptr, Target::ClosedPort, Is(""), {}, {}},
    // No name server is reachable here, so the lookup must fail at once.
    {"name_that_does_not_resolve", nullptr, Target::UnresolvableName,
     Is(""), {}, {}},
    {"reset_mid_body",
     [](Exchange& e) {
       e.Send(kHead1000 + Pattern(600));
       std::this_thread::sleep_for(milliseconds(200));  // the bytes sent arrive before the reset
       e.ResetOnClose();
     },
     Target::Server, Is(Pattern(600)), {}, {}},
    {"hang_up_mid_body", [](Exchange& e) { e.Send(kHead1000 + Pattern(600)); }, Target::Server, Is(Pattern(600)), {}, {}},
    {"not_found", [](Exchange& e) { Answer(e, HttpResponse(404, "<h1>Not Found</h1>")); }, Target::Server, Is("<h1>Not Found</h1>"), {}, {}},
    {"server_error", [](Exchange& e) { Answer(e, HttpResponse(500, "oops")); }, Target::Server, Is("oops"), {}, {}},
    {"redirect_loop", [](Exchange& e) { Answer(e, HttpResponse(302, "again", "Location: /loop\r\n")); },
     Target::Server, Is(""),
     [](const LoopbackServer& server) { EXPECT_EQ(server.Requests().size(), 11u); }, {}},
    {"malformed_chunk_size",
     [](Exchange& e) {
       Answer(e, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n");
     },
     Target::Server, Is("hello"), {}, {}},
    {"chunked_body_cut_short",
     [](Exchange& e) { Answer(e, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n40\r\nabc"); },
     Target::Server, Is("helloabc"), {}, {}},
    {"hundred_megabytes",
     [](Exchange& e) {
       if (!e.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHugeBody) + "\r\n\r\n")) return;
       const std::string block = Pattern(26 * 10000);  // whole alphabets, so blocks join seamlessly
       for (std::size_t sent = 0; sent < kHugeBody; sent += block.size()) {
         if (!e.Send(std::string_view(block).substr(0, std::min(block.size(), kHugeBody - sent)))) return;
       }
     },
     // Far past the size a start-up answer may have: the fetch gives up
     // as on a server that stops answering, rather than holding it all.
     Target::Server, Is(""), {}, {}},
    {"zero_byte_inside", [](Exchange& e) { Answer(e, HttpResponse(200, std::string("ab\0cd", 5))); },
     Target::Server, Is("ab"), {}, {}},
    {"zero_byte_first", [](Exchange& e) { Answer(e, HttpResponse(200, std::string("\0cd", 3))); },
     Target::Server, Is(""), {}, {}},
    // Every proxy variable points at a port where nothing listens; the fetch
    // goes straight to the server all the same.
    {"proxy_variables_set", [](Exchange& e) { Answer(e, HttpResponse(200, "direct")); }, Target::Server, Is("direct"),
     [](const LoopbackServer& server) { EXPECT_EQ(server.Requests().size(), 1u); },
     {{"http_proxy", "PROXY"}, {"HTTP_PROXY", "PROXY"}, {"all_proxy", "PROXY"}, {"ALL_PROXY", "PROXY"},
      {"no_proxy", ""}, {"NO_PROXY", ""}}},
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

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

// libcurl's one-time start opens what it keeps for the process; that
// happens before any count is taken.
void StartTheLayer() {
  LoopbackServer server([](Exchange& e) { e.Send(HttpResponse(200, "1")); });
  FetchWebText(server.Address("/"));
}

// Open descriptors once every idle kept-alive connection has been closed.
int DescriptorsWithThePoolClosed() {
  EXPECT_TRUE(wininet::ConnectionPool::Instance().CloseIdle());
  return OpenDescriptors();
}

class FetchFault : public testing::TestWithParam<FaultCase> {
 protected:
  static void SetUpTestSuite() { StartTheLayer(); }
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
  const FaultCase& fault = GetParam();
  const int descriptors_before = DescriptorsWithThePoolClosed();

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
    result = FetchWebText(address);
    took = Clock::now() - start;
    if (fault.expect_of_server) fault.expect_of_server(*server);
  }  // the server has stopped and closed its side

  fault.expect(result);
  // Well inside the time-outs of 18 s: nothing here waits on one.
  EXPECT_LT(took, seconds(15)) << "took " << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
  EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u);
  EXPECT_EQ(DescriptorsWithThePoolClosed(), descriptors_before);
}

INSTANTIATE_TEST_SUITE_P(Table, FetchFault, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that falls silent, at any point, costs one time-out of 18 s (not
// the sum of the connect, send and receive time-outs); one that keeps sending,
// however slowly, is read to its end.
struct SlowCase {
  const char* name;
  LoopbackServer::Script server;
  std::string expected;
  seconds at_least;
  seconds below;
};

const std::string kHead4 = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";

const SlowCase kSlowCases[] = {
    {"silent_after_accepting", [](Exchange& e) { e.HoldOpen(); }, "", seconds(18), seconds(20)},
    {"silent_after_the_headers",
     [](Exchange& e) {
       e.Send(kHead1000);
       e.HoldOpen();
     },
     "", seconds(18), seconds(20)},
    {"silent_mid_body",
     [](Exchange& e) {
       e.Send(kHead1000 + Pattern(600));
       e.HoldOpen();
     },
     Pattern(600), seconds(18), seconds(20)},
    {"a_byte_every_5_s",
     [](Exchange& e) {
       if (!e.Send(kHead4)) return;
       for (char byte : std::string("abcd")) {
         std::this_thread::sleep_for(seconds(5));
         if (!e.Send(std::string(1, byte))) return;
       }
       e.KeepAlive();
     },
     "abcd", seconds(20), seconds(60)},
};

struct SlowRun {
  Text result;
  Clock::duration took{};
};

TEST(FetchStall, EachSilenceCostsOneTimeOutAndADripIsReadToTheEnd) {
  StartTheLayer();
  const int descriptors_before = DescriptorsWithThePoolClosed();
  std::vector<SlowRun> runs(std::size(kSlowCases));
  {
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    for (const SlowCase& slow : kSlowCases) servers.push_back(std::make_unique<LoopbackServer>(slow.server));
    std::vector<std::thread> fetches;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      fetches.emplace_back([&, i] {
        const auto start = Clock::now();
        runs[i].result = FetchWebText(servers[i]->Address("/yz/0113.txt"));
        runs[i].took = Clock::now() - start;
      });
    }
    for (std::thread& fetch : fetches) fetch.join();
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const SlowCase& slow = kSlowCases[i];
    SCOPED_TRACE(slow.name);
    const auto took = std::chrono::duration_cast<milliseconds>(runs[i].took);
    std::printf("%s: %.2f s\n", slow.name, took.count() / 1000.0);
    EXPECT_EQ(runs[i].result, slow.expected);
    EXPECT_GE(took, slow.at_least);
    EXPECT_LT(took, slow.below);
  }
  EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u);
  EXPECT_EQ(DescriptorsWithThePoolClosed(), descriptors_before);
}

}  // namespace
