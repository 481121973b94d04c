/*
 * Runs FetchWebText against scripted servers on the loopback address and compares both sides: the
 * text it returns, and the request heads and connections the server recorded. A test builds its
 * server with a script, fetches from it in the test's own thread, and reads the records only after
 * the fetch has returned. The fixture sets the pending-event counter back before a test, so a
 * count belongs to that test alone, and after it requires that no handle is left in the registry.
 * The tables cover request forms, bodies, redirect statuses and host names; the single tests cover
 * failures, proxies, ports and descriptor leaks.
 */
#include "net/fetch.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"
#include "support/pending_events_counter.h"
#include "winapi/linux/wininet_pool.h"
#include "winapi/linux/wininet_registry.h"

namespace {

// These two values are spelled out here and not taken from the program, so a change to the header
// text it sends fails the request test.
const std::string kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const std::string kAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// The script keeps its own copy of the response, since it runs on the server's threads after this
// function has returned. It never asks to keep the connection, so the server closes it after the
// answer.
LoopbackServer::Script Answer(std::string response) {
  return [response](Exchange& exchange) { exchange.Send(response); };
}

// The letters repeat every 26 bytes, which does not divide a 512-byte pass: 512 % 26 is 18, so the
// second pass starts with 's', not 'a'. A pass lost, doubled or swapped therefore changes the
// text. No byte is zero, so the pattern itself never cuts a result short.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

class Fetch : public testing::Test {
 protected:
  void SetUp() override { ResetPendingEventCalls(); }
  // Every handle a fetch opens is closed before it returns.
  void TearDown() override { EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u); }
};

struct RequestCase {
  const char* name;
  const char* prefix;  // put before "127.0.0.1:<port>"
  const char* path;    // put after it
  // The target expected in the request line: the path as given, its fragment included, or "/"
  // where the path is empty.
  const char* target;
};

// GoogleTest finds this by the argument's type and names the case in its messages; without it the
// struct would be printed as raw bytes, pointers included.
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class FetchRequest : public Fetch, public testing::WithParamInterface<RequestCase> {};

TEST_P(FetchRequest, SendsExactlyTheDesignedRequest) {
  LoopbackServer server(Answer(HttpResponse(200, "ok")));
  const RequestCase& c = GetParam();
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const std::string address = c.prefix + host + c.path;

  EXPECT_EQ(FetchWebText(address), "ok");

  // The server records a head before it runs the script, so the request is surely there once the
  // answer has come. The check must stop the test, as the next line reads element 0.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], std::string("GET ") + c.target + " HTTP/1.1\r\n" +
                                      "Host: " + host + "\r\n" +
                                      "User-Agent: " + kUserAgent + "\r\n" +
                                      "Accept: " + kAccept + "\r\n" +
                                      "Referer: " + address + "\r\n" +
                                      "Accept-Language: zh-cn\r\n\r\n");
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within the suite.
INSTANTIATE_TEST_SUITE_P(Forms, FetchRequest,
                         testing::Values(RequestCase{"plain", "http://", "/yz/0113.txt", "/yz/0113.txt"},
                                         RequestCase{"capital_prefix", "HTTP://", "/A/b?X=1#F", "/A/b?X=1#F"},
                                         RequestCase{"mixed_prefix", "Http://", "/x", "/x"},
                                         RequestCase{"no_prefix", "", "/x/y", "/x/y"},
                                         RequestCase{"no_path", "http://", "", "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BodyCase {
  const char* name;
  std::string response;
  std::string expected;
  int reads;  // reads made, the final empty one included; 0: not checked
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class FetchBody : public Fetch, public testing::WithParamInterface<BodyCase> {};

TEST_P(FetchBody, ReturnsTheBodyAsTheResult) {
  LoopbackServer server(Answer(GetParam().response));
  EXPECT_EQ(FetchWebText(server.Address("/f")), GetParam().expected);
  if (GetParam().reads != 0) {
    EXPECT_EQ(PendingEventCalls(), GetParam().reads);
  }
}

// The read counts follow from passes of 512 bytes and a last empty one: 1300 bytes take 512, 512,
// 276 and 0, so 4; exactly 512 take 512 and 0, so 2. In "zero_early_then_more" 2003 bytes take
// three full passes, 467 and 0, so 5, though only "ab" is returned. Strings with a zero byte
// inside a literal are given their length, or they would end there. In "chunked" the empty chunk
// is itself the end mark of the body, so "z" is not part of it.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FetchBody,
    testing::Values(BodyCase{"several_passes", HttpResponse(200, Pattern(1300)), Pattern(1300), 4},
                    BodyCase{"exactly_one_pass", HttpResponse(200, Pattern(512)), Pattern(512), 2},
                    BodyCase{"two_full_passes", HttpResponse(200, Pattern(1024)), Pattern(1024), 3},
                    BodyCase{"empty", HttpResponse(200, ""), "", 1},
                    BodyCase{"line_break_kept", HttpResponse(200, "1\r\n"), "1\r\n", 2},
                    BodyCase{"white_space_kept", HttpResponse(200, " 1 "), " 1 ", 2},
                    BodyCase{"zero_inside", HttpResponse(200, std::string("1\0abc", 5)), "1", 2},
                    BodyCase{"zero_first", HttpResponse(200, std::string("\0abc", 4)), "", 2},
                    // Reading goes on to the end; what follows the zero byte is dropped.
                    BodyCase{"zero_early_then_more", HttpResponse(200, std::string("ab\0", 3) + Pattern(2000)), "ab", 5},
                    BodyCase{"zero_late", HttpResponse(200, Pattern(700) + '\0' + "x"), Pattern(700), 3},
                    BodyCase{"double_byte", HttpResponse(200, "\xD6\xD0\xCE\xC4"), "\xD6\xD0\xCE\xC4", 2},
                    BodyCase{"not_found_page", HttpResponse(404, "<h1>Not Found</h1>"), "<h1>Not Found</h1>", 2},
                    BodyCase{"server_error_page", HttpResponse(500, "oops"), "oops", 2},
                    BodyCase{"chunked", ChunkedResponse({"ab", Pattern(600), "", "z"}), "ab" + Pattern(600), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The middle chunk is a line break as data. It has to come through, while the line breaks that
// frame the chunks must not.
TEST_F(Fetch, ChunkedBodyWhole) {
  LoopbackServer server(Answer(ChunkedResponse({"1", "\r\n", Pattern(3000)})));
  EXPECT_EQ(FetchWebText(server.Address("/c")), "1\r\n" + Pattern(3000));
}

TEST_F(Fetch, BodyArrivingSlowlyInPiecesIsWhole) {
  // The script uses this string by reference from another thread, so it is declared before the
  // server and outlives it.
  const std::string body = Pattern(5000);
  LoopbackServer server([&](Exchange& exchange) {
    exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n");
    for (std::size_t at = 0; at < body.size(); at += 700) {
      exchange.Send(body.substr(at, 700));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_EQ(FetchWebText(server.Address("/slow")), body);
  // Only a lower bound holds, as a read may return less than a full pass when a piece is late. The
  // least is 9 full passes (4608 bytes), one of 392 and the empty last one, 11 in all.
  EXPECT_GE(PendingEventCalls(), 5000 / 512 + 2);
}

class FetchRedirect : public Fetch, public testing::WithParamInterface<int> {};

// The redirecting answer has a body of its own, so a fetch that stopped there would return "moved
// away" and not "arrived".
TEST_P(FetchRedirect, FollowsToTheFinalBody) {
  const int status = GetParam();
  LoopbackServer server([status](Exchange& exchange) {
    if (exchange.Target() == "/start") {
      exchange.Send(HttpResponse(status, "moved away", "Location: /final\r\n"));
    } else {
      exchange.Send(HttpResponse(200, "arrived"));
    }
  });
  EXPECT_EQ(FetchWebText(server.Address("/start")), "arrived");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].substr(0, 21), "GET /final HTTP/1.1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Statuses, FetchRedirect, testing::Values(301, 302, 303, 307, 308),
                         [](const auto& info) { return "status_" + std::to_string(info.param); });

TEST_F(Fetch, FollowsAnAbsoluteLocation) {
  // Declared first because the origin's script asks it for its address; it must still exist while
  // that script can run.
  LoopbackServer target(Answer(HttpResponse(200, "over there")));
  LoopbackServer origin([&](Exchange& exchange) {
    exchange.Send(HttpResponse(301, "", "Location: " + target.Address("/there") + "\r\n"));
  });
  EXPECT_EQ(FetchWebText(origin.Address("/here")), "over there");
  ASSERT_EQ(target.Requests().size(), 1u);
  EXPECT_EQ(target.Requests()[0].substr(0, 21), "GET /there HTTP/1.1\r\n");
}

// Running out of redirections fails the whole fetch: not even the body of the last 302 is
// returned.
TEST_F(Fetch, RedirectLoopEndsEmpty) {
  LoopbackServer server(Answer(HttpResponse(302, "again", "Location: /loop\r\n")));
  EXPECT_EQ(FetchWebText(server.Address("/loop")), "");
  EXPECT_EQ(server.Requests().size(), 11u);  // the first request and ten redirections
}

TEST_F(Fetch, RefusedConnectionGivesEmptyText) {
  EXPECT_EQ(FetchWebText("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"), "");
  // The counter moves once even though no connection was made.
  EXPECT_EQ(PendingEventCalls(), 1);
}

// Promises 1000 bytes, sends 600 and closes. A body cut off by the server keeps what came.
TEST_F(Fetch, ServerHangingUpMidBodyGivesTheBytesSoFar) {
  LoopbackServer server([](Exchange& exchange) {
    exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + Pattern(600));
  });
  EXPECT_EQ(FetchWebText(server.Address("/cut")), Pattern(600));
}

TEST_F(Fetch, ServerHangingUpBeforeAnswerGivesEmptyText) {
  LoopbackServer server([](Exchange&) {});
  EXPECT_EQ(FetchWebText(server.Address("/x")), "");
  // A hang-up on a fresh connection is final: a second try would show here as a second connection.
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(Fetch, ProxyVariablesAreIgnored) {
  LoopbackServer server(Answer(HttpResponse(200, "direct")));
  const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
  const char* names[] = {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"};
  for (const char* name : names) setenv(name, dead_proxy.c_str(), 1);
  const Text result = FetchWebText(server.Address("/p"));
  // The environment belongs to the whole process, so the variables go before the checks: a failed
  // ASSERT returns at once and would leave the dead proxy set for later tests.
  for (const char* name : names) unsetenv(name);

  EXPECT_EQ(result, "direct");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].substr(0, 17), "GET /p HTTP/1.1\r\n");
}

// Host names that a URL parser would read as 127.0.0.1 at the test server's
// port, or as something else than they say, never reach any server.
struct HostCase {
  const char* name;
  const char* address;  // PORT stands for the server's port
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

class FetchHostName : public Fetch, public testing::WithParamInterface<HostCase> {};

TEST_P(FetchHostName, ThatIsNotPlainNeverConnects) {
  LoopbackServer server(Answer(HttpResponse(200, "reached")));
  std::string address = GetParam().address;
  // Each address must hold PORT: without it find() gives npos and replace() throws.
  address.replace(address.find("PORT"), 4, std::to_string(server.port()));
  EXPECT_EQ(FetchWebText(address), "");
  EXPECT_EQ(server.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, FetchHostName,
                         testing::Values(HostCase{"user_info", "http://evil@127.0.0.1:PORT/x"},
                                         HostCase{"space_before_port", "http://127.0.0.1 :PORT/x"},
                                         HostCase{"tab_before_port", "http://127.0.0.1\t:PORT/x"},
                                         HostCase{"query_before_port", "http://127.0.0.1?:PORT/x"},
                                         HostCase{"fragment_before_port", "http://127.0.0.1#:PORT/x"},
                                         HostCase{"backslash_before_port", "http://127.0.0.1\\:PORT/x"},
                                         HostCase{"bracketed_address", "http://[127.0.0.1]:PORT/x"},
                                         HostCase{"encoded_slash", "http://127.0.0.1%2F:PORT/x"},
                                         HostCase{"double_byte_name", "http://\xD6\xD0.cn:PORT/x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Adding 65536 leaves the low 16 bits as they were: 40000 becomes 105536, which cut to 16 bits is
// 40000 again. A wrapped port would thus reach the running server and return "reached".
TEST_F(Fetch, PortBeyondSixteenBitsIsNotWrapped) {
  LoopbackServer server(Answer(HttpResponse(200, "reached")));
  const int wrapped = server.port() + 65536;
  EXPECT_EQ(FetchWebText("http://127.0.0.1:" + std::to_string(wrapped) + "/x"), "");
  EXPECT_EQ(FetchWebText("http://127.0.0.1:-1/x"), "");
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(Fetch, AddressWithoutHostGivesEmptyText) {
  EXPECT_EQ(FetchWebText("/yz/0113.txt"), "");
  EXPECT_EQ(FetchWebText(""), "");
}

// The count includes ".", ".." and the descriptor opendir itself uses, so only the difference
// between two counts means anything. Gives -1 when the directory cannot be opened.
int OpenDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int count = 0;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
}

// Counted with the pool of kept-alive connections closed, which holds at most
// one connection here.
TEST_F(Fetch, ThousandFetchesLeaveNoDescriptorOpen) {
  LoopbackServer server(Answer(HttpResponse(200, "1")));
  const std::string address = server.Address("/yz/0113.txt");
  ASSERT_EQ(FetchWebText(address), "1");  // libcurl's own one-time set-up happens here
  // The server lives in this process, so its sockets are counted too. Its threads must have closed
  // them, and the pool its own, before either count is taken; otherwise the two would differ by
  // chance.
  server.WaitIdle();
  ASSERT_TRUE(wininet::ConnectionPool::Instance().CloseIdle());
  const int before = OpenDescriptors();
  // The server closes after each answer, so each round opens a new connection; one descriptor lost
  // per fetch would show as a thousand more.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(FetchWebText(address), "1");
  server.WaitIdle();
  ASSERT_TRUE(wininet::ConnectionPool::Instance().CloseIdle());
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
