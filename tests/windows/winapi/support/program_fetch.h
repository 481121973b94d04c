#pragma once
// A fetch as the program makes it: session, connection and request made with
// the program's user agent, flags and time-outs, sent with its header lines,
// read in its block size, and closed in its order.
#include <string>

#include "http_server.h"
#include "winapi/wininet.h"

inline constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr DWORD kProgramTimeoutMs = 18000;
inline constexpr DWORD kReadSize = 512;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;

// The program's header lines for a fetch of `address`.
std::string HeaderBlockFor(const std::string& address);

// A script that gives every request the same response.
HttpServer::Script Answer(std::string response);

class Fetch {
 public:
  Fetch(const std::string& host, INTERNET_PORT port, const std::string& object = "/",
        DWORD flags = INTERNET_FLAG_RELOAD);
  ~Fetch();
  Fetch(const Fetch&) = delete;
  Fetch& operator=(const Fetch&) = delete;

  void SetTimeouts(DWORD connect_ms, DWORD send_ms, DWORD receive_ms);
  BOOL Send(const std::string& headers);
  // Reads as the program does, noting the largest single read.
  std::string ReadAll();

  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  DWORD largest_read = 0;
};

// Fetches `path` from the server as the program does; the body.
std::string FetchAs(const HttpServer& server, const std::string& path);
