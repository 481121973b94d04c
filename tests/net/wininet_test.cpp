#include "winapi/wininet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"
#include "winapi/linux/wininet_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The response is captured by value because the script runs on the server's connection threads,
// after this function has returned. KeepAlive is not called, so each connection gets one answer.
LoopbackServer::Script Answer(std::string response) {
  return [response](Exchange& exchange) { exchange.Send(response); };
}

// The bytes run 0, 7, 14 and so on, and repeat only after 251 positions, since 7 and 251 share no
// factor. That period does not divide 512 or other powers of two, so a lost, repeated or swapped
// buffer changes the result. Zero bytes occur too, which would expose any handling of the body as
// a C string.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// The value travels by address together with its size; a size smaller than a DWORD is refused, as
// BadArgumentsAreRefused checks.
BOOL SetTimeout(HINTERNET handle, DWORD option, DWORD milliseconds) {
  return InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
}

// Session, connection and request, all closed through the session.
struct OpenRequest {
  // Nothing is checked here, so a test that depends on the handles must assert on `request`
  // itself. Opening needs no listening server: an unreachable port or a malformed host shows up
  // only in Send.
  OpenRequest(const char* host, INTERNET_PORT port, const char* object = "/", const char* agent = "agent",
              DWORD flags = INTERNET_FLAG_RELOAD) {
    session = InternetOpenA(agent, INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
    connection = InternetConnectA(session, host, port, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestA(connection, "GET", object, "HTTP/1.1", nullptr, nullptr, flags, 0);
  }
  ~OpenRequest() { InternetCloseHandle(session); }
  // A copy would close the same session a second time in its destructor.
  OpenRequest(const OpenRequest&) = delete;
  OpenRequest& operator=(const OpenRequest&) = delete;

  // The length is passed explicitly and leaves out the terminating null; the last two arguments
  // say that there is no request body.
  BOOL Send(const std::string& headers = "") {
    return HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0);
  }

  // Reads until a call reports zero bytes. The return value is ignored, so a failed read ends the
  // loop just like the end of the body, and callers cannot tell the two apart here. This relies on
  // a failing read setting the count to 0; otherwise the loop would append stale bytes and go on.
  std::string ReadAll(DWORD size = 512) {
    std::string body;
    std::vector<char> buffer(size);
    // Any non-zero value will do; it only lets the loop start.
    DWORD count = 1;
    while (count > 0) {
      InternetReadFile(request, buffer.data(), size, &count);
      body.append(buffer.data(), count);
    }
    return body;
  }

  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
};

class Layer : public testing::Test {
 protected:
  // Runs after the test body's locals are destroyed, so OpenRequest has already closed its
  // session. A handle still counted here was leaked by the test or by the layer.
  void TearDown() override { EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u); }
};

TEST_F(Layer, SendsTheCallersHeadersAndNothingOfLibcurlsOwn) {
  LoopbackServer server(Answer(HttpResponse(200, "ok")));
  OpenRequest open("127.0.0.1", server.port(), "/p?q=1");
  // The line endings are mixed on purpose: the bare "\n" after X-Two must reach the server as
  // "\r\n".
  EXPECT_TRUE(open.Send("X-One: 1\r\nX-Two: 2\nX-Three: 3\r\n"));
  EXPECT_EQ(open.ReadAll(), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  // Comparing the whole head, not just searching it, is what proves that no extra line such as
  // libcurl's default Accept was added.
  EXPECT_EQ(server.Requests()[0], "GET /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                      "\r\nUser-Agent: agent\r\nX-One: 1\r\nX-Two: 2\r\nX-Three: 3\r\n\r\n");
}

TEST_F(Layer, CallersAcceptIsTheOnlyAccept) {
  LoopbackServer server(Answer(HttpResponse(200, "ok")));
  // An empty agent must produce no User-Agent line at all, and the caller's lower-case "accept"
  // must keep its spelling.
  OpenRequest open("127.0.0.1", server.port(), "/", "");
  EXPECT_TRUE(open.Send("accept: text/plain\r\n"));
  open.ReadAll();
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\naccept: text/plain\r\n\r\n");
}

TEST_F(Layer, ObjectNameCannotSplitTheRequestLine) {
  LoopbackServer server(Answer(HttpResponse(200, "ok")));
  OpenRequest open("127.0.0.1", server.port(), "/a b\r\nX-Evil: 1");
  EXPECT_TRUE(open.Send());
  ASSERT_EQ(server.Requests().size(), 1u);
  // Spaces become %20 and the line break %0D%0A, so the object stays within one request line. The
  // first 40 bytes end in "Ho", which shows that the next line is Host and not X-Evil.
  EXPECT_EQ(server.Requests()[0].substr(0, 40), "GET /a%20b%0D%0AX-Evil:%201 HTTP/1.1\r\nHo");
}

TEST_F(Layer, BodyLargerThanItsBufferArrivesWholeInSmallReads) {
  // This makes 3145745 bytes: 6144 full reads of 512 and a remainder of 17, so the last read
  // cannot be a full one.
  const std::string body = Pattern(3 * 1024 * 1024 + 17);
  LoopbackServer server(Answer(HttpResponse(200, body)));
  OpenRequest open("127.0.0.1", server.port());
  EXPECT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(512), body);
}

TEST_F(Layer, LargeChunkedBodyArrivesWhole) {
  std::vector<std::string> chunks;
  // Chunk sizes run from 40000 to 40039, so chunk borders do not line up with the 100000-byte
  // reads below.
  for (int i = 0; i < 40; ++i) chunks.push_back(Pattern(40000 + i));
  std::string body;
  for (const std::string& chunk : chunks) body += chunk;
  LoopbackServer server(Answer(ChunkedResponse(chunks)));
  OpenRequest open("127.0.0.1", server.port());
  EXPECT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(100000), body);
}

TEST_F(Layer, ReadNeverExceedsTheAskedSize) {
  LoopbackServer server(Answer(HttpResponse(200, Pattern(5000))));
  OpenRequest open("127.0.0.1", server.port());
  EXPECT_TRUE(open.Send());
  char buffer[64];
  // The filler makes an overrun visible: the body's byte at index 10 is 70, which differs from
  // '#'.
  std::memset(buffer, '#', sizeof buffer);
  DWORD count = 0;
  EXPECT_TRUE(InternetReadFile(open.request, buffer, 10, &count));
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(std::string(buffer, 10), Pattern(10));
  EXPECT_EQ(buffer[10], '#');
}

enum class TimeoutOn { Request, Session };

class Stall : public Layer, public testing::WithParamInterface<TimeoutOn> {};

// The server promises 1000 bytes, sends 100 and falls silent with the connection open, so only the
// receive time-out can end the second read. The handles are opened by hand because the session's
// option has to be set before the connection and request beneath it exist; that variant shows that
// they take it over.
TEST_P(Stall, EndsAfterTheReceiveTimeout) {
  LoopbackServer server([](Exchange& exchange) {
    exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + Pattern(100));
    exchange.HoldOpen();
  });
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  if (GetParam() == TimeoutOn::Session) {
    ASSERT_TRUE(SetTimeout(session, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, 300));
  }
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", server.port(), "", "", INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/", "HTTP/1.1", nullptr, nullptr, 0, 0);
  if (GetParam() == TimeoutOn::Request) {
    ASSERT_TRUE(SetTimeout(request, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, 300));
  }
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));

  char buffer[512];
  DWORD count = 0;
  // Bytes that have arrived are handed over as a short read, without waiting for the buffer to
  // fill.
  EXPECT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &count));
  EXPECT_EQ(std::string(buffer, count), Pattern(100));

  const auto started = Clock::now();
  // A value no correct result would leave behind, so the 0 checked below must have been written by
  // the failing call.
  count = 77;
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &count));
  const auto waited = Clock::now() - started;
  EXPECT_EQ(count, 0u);
  // Leaves 50 ms of slack under the 300 ms that were set.
  EXPECT_GE(waited, milliseconds(250));
  EXPECT_LT(waited, milliseconds(10000));  // far below the 60 s default

  // The failure is lasting: another read on the same request must fail as well, not report an
  // orderly end of the body.
  count = 77;
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  InternetCloseHandle(session);
}

INSTANTIATE_TEST_SUITE_P(Where, Stall, testing::Values(TimeoutOn::Request, TimeoutOn::Session),
                         [](const auto& info) { return info.param == TimeoutOn::Request ? "on_request" : "on_session"; });

TEST_F(Layer, SilentServerEndsTheSend) {
  LoopbackServer server([](Exchange& exchange) { exchange.HoldOpen(); });
  OpenRequest open("127.0.0.1", server.port());
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_SEND_TIMEOUT,
                       INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT}) {
    ASSERT_TRUE(SetTimeout(open.request, option, 200));
  }
  const auto started = Clock::now();
  EXPECT_FALSE(open.Send());
  EXPECT_LT(Clock::now() - started, milliseconds(10000));
  // After a failed send there is nothing to read, so the first read reports zero bytes and the
  // loop ends.
  EXPECT_EQ(open.ReadAll(), "");
}

// An ASSERT in a helper returns from the helper alone, so after a failure here the calling test is
// marked as failed but still runs on.
void SetTimeouts(HINTERNET request, DWORD connect_ms, DWORD send_ms, DWORD receive_ms) {
  ASSERT_TRUE(SetTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, connect_ms));
  ASSERT_TRUE(SetTimeout(request, INTERNET_OPTION_CONTROL_SEND_TIMEOUT, send_ms));
  ASSERT_TRUE(SetTimeout(request, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, receive_ms));
}

// A server that takes the connection and says nothing costs one receive
// time-out, not connect + send + receive.
TEST_F(Layer, SilentServerCostsTheReceiveTimeoutAlone) {
  LoopbackServer server([](Exchange& exchange) { exchange.HoldOpen(); });
  OpenRequest open("127.0.0.1", server.port());
  // Added together these would be 6300 ms. The upper bound of 3000 already fails if either of the
  // two longer limits is waited out.
  SetTimeouts(open.request, 3000, 3000, 300);
  const auto started = Clock::now();
  EXPECT_FALSE(open.Send());
  const auto waited = Clock::now() - started;
  EXPECT_GE(waited, milliseconds(300));
  EXPECT_LT(waited, milliseconds(3000));
}

// The send time-out bounds the sending alone: once the request is out, the
// server may think for longer than it.
TEST_F(Layer, AnswerSlowerThanTheSendTimeoutArrives) {
  LoopbackServer server([](Exchange& exchange) {
    std::this_thread::sleep_for(milliseconds(800));
    exchange.Send(HttpResponse(200, "thought about it"));
  });
  OpenRequest open("127.0.0.1", server.port());
  // The server's 800 ms pause is four times the send limit yet far inside the receive limit, so
  // only a send limit that also covered the answer would fail this.
  SetTimeouts(open.request, 5000, 200, 5000);
  EXPECT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(), "thought about it");
}

// Header lines and body bytes that keep coming, each within the receive
// time-out, are read to the end however long they take in all.
TEST_F(Layer, ResponseTricklingInIsNeverCutOff) {
  LoopbackServer server([](Exchange& exchange) {
    const std::string response = HttpResponse(200, "abcdef", "X-A: 1\r\nX-B: 2\r\nX-C: 3\r\nX-D: 4\r\n");
    std::size_t at = 0;
    while (at < response.size()) {
      const std::size_t end = std::min(response.find('\n', at) + 1, at + 2);  // a line or two bytes at a time
      if (!exchange.Send(response.substr(at, end - at))) return;
      at = end;
      std::this_thread::sleep_for(milliseconds(60));
    }
  });
  OpenRequest open("127.0.0.1", server.port());
  // The server pauses 60 ms after each send, well within 300. The four X- lines alone take 16
  // sends, about 960 ms, so a limit on the whole exchange would cut them off.
  SetTimeouts(open.request, 300, 300, 300);
  EXPECT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(), "abcdef");
}

TEST_F(Layer, RefusedConnectionFailsTheSendAndReadsNothing) {
  OpenRequest open("127.0.0.1", ClosedPort());
  // The refusal belongs to the send; opening the request must succeed even though nothing listens
  // on the port.
  ASSERT_NE(open.request, nullptr);
  EXPECT_FALSE(open.Send());
  char buffer[16];
  DWORD count = 5;
  EXPECT_FALSE(InternetReadFile(open.request, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(Layer, RedirectToAnotherSchemeIsNotFollowed) {
  LoopbackServer server(Answer(HttpResponse(302, "see ftp", "Location: ftp://127.0.0.1/x\r\n")));
  OpenRequest open("127.0.0.1", server.port());
  // An unfollowed redirect is no failure: the send succeeds and the 302's own body is what the
  // caller reads.
  EXPECT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(), "see ftp");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Layer, NoAutoRedirectFlagKeepsTheRedirection) {
  // The relative Location leads back to this server, so a redirect that was followed would show up
  // as a second request.
  LoopbackServer server(Answer(HttpResponse(301, "moved", "Location: /elsewhere\r\n")));
  OpenRequest open("127.0.0.1", server.port(), "/", "agent", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT);
  EXPECT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(), "moved");
  EXPECT_EQ(server.Requests().size(), 1u);
}

// Each of these would reach 127.0.0.1 at the server's port if it were pasted
// into a URL.
struct HostCase {
  const char* name;
  std::string host;  // PORT stands for the server's port
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

class RejectedHost : public Layer, public testing::WithParamInterface<HostCase> {};

TEST_P(RejectedHost, FailsAsUnresolvedWithoutAnyConnection) {
  LoopbackServer server(Answer(HttpResponse(200, "reached")));
  std::string host = GetParam().host;
  const auto port_at = host.find("PORT");
  if (port_at != std::string::npos) host.replace(port_at, 4, std::to_string(server.port()));
  OpenRequest open(host.c_str(), server.port());
  // A bad host is not refused when the handles are opened; the failure has to come from the send.
  ASSERT_NE(open.request, nullptr);
  EXPECT_FALSE(open.Send());
  EXPECT_EQ(open.ReadAll(), "");
  EXPECT_EQ(server.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RejectedHost,
                         testing::Values(HostCase{"user_info", "evil@127.0.0.1"},
                                         HostCase{"port_then_slash", "127.0.0.1:PORT/"},
                                         HostCase{"port_then_query", "127.0.0.1:PORT?"},
                                         HostCase{"port_then_fragment", "127.0.0.1:PORT#"},
                                         HostCase{"port_then_backslash", "127.0.0.1:PORT\\"},
                                         HostCase{"port_then_space", "127.0.0.1:PORT "},
                                         HostCase{"trailing_space", "127.0.0.1 "},
                                         HostCase{"trailing_line_break", "127.0.0.1\r\n"},
                                         HostCase{"bracketed_address", "[::ffff:127.0.0.1]"},
                                         HostCase{"encoded_colon", "127.0.0.1%3aPORT"},
                                         HostCase{"with_port", "127.0.0.1:PORT"},
                                         HostCase{"empty", ""},
                                         HostCase{"control_byte", "127.0.0.1\x01"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layer, ClosingTwiceFailsHarmlessly) {
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_FALSE(InternetCloseHandle(session));
  // A closed session must be refused as a parent too, not only by a second close.
  EXPECT_EQ(InternetConnectA(session, "127.0.0.1", 80, "", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
}

// Closing the connection takes both of its requests with it, while the session above it and an
// unrelated session stay usable. No server is needed because nothing is sent.
TEST_F(Layer, ClosingTheParentClosesItsChildren) {
  OpenRequest open("127.0.0.1", 80);
  HINTERNET second = HttpOpenRequestA(open.connection, "GET", "/2", "HTTP/1.1", nullptr, nullptr, 0, 0);
  ASSERT_NE(second, nullptr);
  HINTERNET other_session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);

  EXPECT_TRUE(InternetCloseHandle(open.connection));
  EXPECT_FALSE(InternetCloseHandle(open.request));
  EXPECT_FALSE(InternetCloseHandle(second));
  DWORD value = 300;
  EXPECT_FALSE(InternetSetOptionA(second, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
  EXPECT_TRUE(InternetSetOptionA(open.session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
  EXPECT_TRUE(InternetCloseHandle(other_session));  // an unrelated handle stays open until closed
}

TEST_F(Layer, UnknownAndWrongKindHandlesAreRefused) {
  char buffer[8];
  DWORD count = 99;
  // A made-up value must be rejected without being followed as a pointer, and the count must still
  // be cleared.
  EXPECT_FALSE(InternetReadFile(reinterpret_cast<HINTERNET>(0x12345678), buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(~std::uintptr_t{0})));

  OpenRequest open("127.0.0.1", 80);
  count = 99;
  EXPECT_FALSE(InternetReadFile(open.session, buffer, sizeof buffer, &count));  // not a request
  EXPECT_EQ(count, 0u);
  // Each level accepts only its own parent kind: a request needs a connection, a connection needs
  // a session, and sending needs a request.
  EXPECT_EQ(HttpOpenRequestA(open.session, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(InternetConnectA(open.request, "127.0.0.1", 80, "", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_FALSE(HttpSendRequestA(open.connection, nullptr, 0, nullptr, 0));
}

TEST_F(Layer, ReadBeforeSendAndSecondSendFail) {
  LoopbackServer server(Answer(HttpResponse(200, "ok")));
  OpenRequest open("127.0.0.1", server.port());
  char buffer[8];
  DWORD count = 99;
  EXPECT_FALSE(InternetReadFile(open.request, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(open.Send());
  // A request can be sent once. The refused second send must leave the first response readable and
  // must not reach the server.
  EXPECT_FALSE(open.Send());
  EXPECT_EQ(open.ReadAll(), "ok");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Layer, BadArgumentsAreRefused) {
  EXPECT_EQ(InternetOpenA("a", 42, "", "", 0), nullptr);
  EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_PROXY, "", "", 0), nullptr);  // no proxy named
  EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, "", "", 0x10000000), nullptr);  // asynchronous

  OpenRequest open("127.0.0.1", 80);
  EXPECT_EQ(InternetConnectA(open.session, "h", 80, "user", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_EQ(InternetConnectA(open.session, "h", 80, "", "", 1, 0, 0), nullptr);  // not HTTP
  EXPECT_EQ(InternetConnectA(open.session, nullptr, 80, "", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  // A space inside the method would add an extra field to the request line.
  EXPECT_EQ(HttpOpenRequestA(open.connection, "G T", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(open.connection, "GET", "/", "HTTP/2", nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(open.connection, "GET", "/", nullptr, "http://r/", nullptr, 0, 0), nullptr);

  DWORD value = 300;
  EXPECT_FALSE(InternetSetOptionA(open.request, 99, &value, sizeof value));
  // Two bytes are too few for a DWORD value.
  EXPECT_FALSE(InternetSetOptionA(open.request, INTERNET_OPTION_CONNECT_TIMEOUT, &value, 2));
  EXPECT_FALSE(InternetSetOptionA(open.request, INTERNET_OPTION_CONNECT_TIMEOUT, nullptr, sizeof value));
  EXPECT_FALSE(HttpSendRequestA(open.request, nullptr, 0, &value, sizeof value));  // no request body
  EXPECT_FALSE(InternetReadFile(open.request, nullptr, 0, nullptr));
}

}  // namespace
