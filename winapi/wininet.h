#pragma once
// The Windows Internet functions the core calls, with their names and argument
// lists, over libcurl's multi interface. Only synchronous HTTP is offered.
// Handles are ids that every call checks, never pointers. Any thread may use
// a handle, one thread at a time; requests on several threads at once are
// safe, each with handles of its own. Closing a handle closes the handles made
// through it.
//
// Connections are kept alive: when a request ends, its connection goes back
// to one pool for the whole process, and the next request to the same host
// and port goes out on it. The pool serves one request at a time: a request
// sent while another is under way makes a connection of its own, closed when
// it ends. A pooled connection the server has closed costs only a new
// connection; one idle for long is not used again, and is closed by the next
// request or at exit.
//
// Time-outs (milliseconds; 0 restores the default of 60000, as on Windows),
// each bounding its own phase, never their sum:
// - connect: resolving the name and making the connection;
// - send: handing the request to the network;
// - receive: each silence of the server, while HttpSendRequestA waits for the
//   response to begin and while InternetReadFile waits for the next byte.
// A server that keeps sending, however slowly, is bounded only by a request
// deadline (SetRequestDeadline).
#include "winapi/windows_types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // proxy from the environment
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;     // never a proxy
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;      // the named proxy

inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;

inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;

inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr DWORD INTERNET_OPTION_CONTROL_SEND_TIMEOUT = 5;
inline constexpr DWORD INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = 6;

// A session with the user agent sent on every request. Flags must be 0.
HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags);

// A connection to `server_name` at `port` (0 means 80). Nothing is sent yet. A
// name that is not a plain host name (letters, digits, '-', '.', '_') fails
// later, at the send, as a name that does not resolve. User name and password
// must be empty.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR server_name, INTERNET_PORT port, LPCSTR user_name,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);

// A request: `verb` (GET when empty), `object_name` sent as the request target
// ("/" when empty; spaces and control bytes are percent-encoded so the request
// line stays whole), `version` "HTTP/1.1" (default) or "HTTP/1.0". Referrer
// and accept types must be absent. GET and HEAD follow up to 10 redirections
// to http or https addresses unless INTERNET_FLAG_NO_AUTO_REDIRECT is given.
// Nothing is ever taken from a cache.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object_name, LPCSTR version,
                           LPCSTR referrer, LPCSTR* accept_types, DWORD flags, DWORD_PTR context);

// Sets one of the three time-outs; `buffer` points to a DWORD and
// `buffer_length` is 4. Handles made later through this one inherit it.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD buffer_length);

// Sends the request with the caller's header lines (CR/LF separated; a length
// of 0xFFFFFFFF means zero-terminated) plus Host and User-Agent, and waits
// for the response to begin. No request body is supported.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headers_length, LPVOID optional,
                      DWORD optional_length);

// Of this layer, beside the platform's own functions: the request, its
// sending, redirections and reads included, is over `milliseconds` from now
// at the latest. A call under way then fails as on a time-out, however
// slowly bytes still come, and so does every later call on the request.
BOOL SetRequestDeadline(HINTERNET request, DWORD milliseconds);

// Copies at most `bytes_to_read` bytes of the response body, returning once
// some have come. The count is 0 at the end of the body and after any failure.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read);

// Closes the handle and every handle made through it. FALSE for a handle that
// is not open.
BOOL InternetCloseHandle(HINTERNET handle);
