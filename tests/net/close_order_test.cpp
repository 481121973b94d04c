// The order in which FetchWebText closes its handles, as the Internet layer
// sees the calls: session, then connection, then request, on the full road
// and on each early failure. The test is linked so that the layer's opening
// and closing calls pass through the recorders below on their way in (the
// linker's --wrap, by the functions' symbol names); a recorder can also make
// an opening call fail.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "net/fetch.h"
#include "support/loopback_server.h"
#include "winapi/wininet.h"
#include "winapi/linux/wininet_registry.h"

// These are the C++ symbol names with the parameter types encoded in them. A change to a
// function's signature changes its symbol, and the name here and in the linker's options must
// follow.
#define QZ_OPEN_SYMBOL "_Z13InternetOpenAPKcjS0_S0_j"
#define QZ_CONNECT_SYMBOL "_Z16InternetConnectAPvPKctS1_S1_jjm"
#define QZ_REQUEST_SYMBOL "_Z16HttpOpenRequestAPvPKcS1_S1_S1_PS1_jm"
#define QZ_CLOSE_SYMBOL "_Z19InternetCloseHandlePv"

// The asm label binds this declaration to the linker's __real_ name, so a call goes to the
// library's function and not back into the recorder.
HINTERNET RealOpen(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD) asm("__real_" QZ_OPEN_SYMBOL);
HINTERNET RealConnect(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR) asm(
    "__real_" QZ_CONNECT_SYMBOL);
HINTERNET RealOpenRequest(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD, DWORD_PTR) asm(
    "__real_" QZ_REQUEST_SYMBOL);
BOOL RealClose(HINTERNET) asm("__real_" QZ_CLOSE_SYMBOL);

namespace {

enum class Opening { None, Session, Connection, Request };

// What one fetch did. The recorders are plain functions with no object to hang on to, so they
// share this global, and each case has to reset it before it fetches.
struct Journal {
  Opening failing = Opening::None;  // the opening call made to fail
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  std::vector<std::string> closed;  // "session", "connection", "request" or "other"
} journal;

// The real call has already run when a failure is feigned, so its handle is closed here. RealClose
// bypasses the recorder, which keeps this close out of the journal and the handle out of the final
// open count.
HINTERNET Opened(Opening which, HINTERNET handle) {
  if (journal.failing == which) {
    if (handle != nullptr) RealClose(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

// The label goes on a separate declaration because a function definition cannot carry one. The
// function stands outside the unnamed namespace so that the linker can see it.
HINTERNET WrapOpen(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags) asm("__wrap_" QZ_OPEN_SYMBOL);
HINTERNET WrapOpen(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags) {
  // Stores what the caller gets, so a feigned failure leaves null in the journal.
  journal.session = Opened(Opening::Session, RealOpen(agent, access, proxy, bypass, flags));
  return journal.session;
}

HINTERNET WrapConnect(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR) asm(
    "__wrap_" QZ_CONNECT_SYMBOL);
HINTERNET WrapConnect(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                      DWORD service, DWORD flags, DWORD_PTR context) {
  journal.connection =
      Opened(Opening::Connection, RealConnect(session, server, port, user, password, service, flags, context));
  return journal.connection;
}

HINTERNET WrapOpenRequest(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD, DWORD_PTR) asm(
    "__wrap_" QZ_REQUEST_SYMBOL);
HINTERNET WrapOpenRequest(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR referrer,
                          LPCSTR* accept, DWORD flags, DWORD_PTR context) {
  journal.request =
      Opened(Opening::Request, RealOpenRequest(connection, verb, object, version, referrer, accept, flags, context));
  return journal.request;
}

BOOL WrapClose(HINTERNET handle) asm("__wrap_" QZ_CLOSE_SYMBOL);
BOOL WrapClose(HINTERNET handle) {
  // Null is tested first: handles that were never opened are null in the journal too, and a null
  // close would otherwise pass for one of them.
  const char* name = handle == nullptr                ? "null"
                     : handle == journal.session     ? "session"
                     : handle == journal.connection  ? "connection"
                     : handle == journal.request     ? "request"
                                                     : "other";
  // Noted before the real close, so the entry stands whatever that call returns.
  journal.closed.emplace_back(name);
  return RealClose(handle);
}

namespace {

// The opening call that fails and the closes that must follow, in order.
struct CloseCase {
  const char* name;
  Opening failing;
  std::vector<std::string> closed;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseOrder : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseOrder, IsSessionThenConnectionThenRequest) {
  LoopbackServer server([](Exchange& e) { e.Send(HttpResponse(200, "1")); });
  // Clears the handles and closes of the case before; the failure is set after this, or the reset
  // would wipe it.
  journal = Journal{};
  journal.failing = GetParam().failing;
  const Text result = FetchWebText(server.Address("/yz/0113.txt"));
  // A failed opening must show as empty text, while the full road returns the server's body.
  EXPECT_EQ(result, GetParam().failing == Opening::None ? "1" : "");
  EXPECT_EQ(journal.closed, GetParam().closed);
  // The journal shows the order of the closes, and this shows that no handle stays open in the
  // registry.
  EXPECT_EQ(wininet::HandleRegistry::Instance().OpenCount(), 0u);
}

// With the connection failing, the real one is opened and quietly closed, FetchWebText sees null,
// and the session is the one handle it has to close. With the session failing there is nothing to
// close, so the list is empty.
INSTANTIATE_TEST_SUITE_P(
    Roads, CloseOrder,
    testing::Values(CloseCase{"full_road", Opening::None, {"session", "connection", "request"}},
                    CloseCase{"no_request_handle", Opening::Request, {"session", "connection"}},
                    CloseCase{"no_connection_handle", Opening::Connection, {"session"}},
                    CloseCase{"no_session_handle", Opening::Session, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
