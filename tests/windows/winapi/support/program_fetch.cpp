#include "program_fetch.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

}  // namespace

std::string HeaderBlockFor(const std::string& address) {
  return kAccept + ("Referer: " + address + "\r\n") + "Accept-Language: zh-cn\r\n";
}

HttpServer::Script Answer(std::string response) {
  return [response](const std::string&, int) { return Reply{response}; };
}

Fetch::Fetch(const std::string& host, INTERNET_PORT port, const std::string& object, DWORD flags) {
  session = InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  connection = InternetConnectA(session, host.c_str(), port, "", "", INTERNET_SERVICE_HTTP, 0, 0);
  request = HttpOpenRequestA(connection, "GET", object.c_str(), "HTTP/1.1", nullptr, nullptr, flags, 0);
  SetTimeouts(kProgramTimeoutMs, kProgramTimeoutMs, kProgramTimeoutMs);
}

Fetch::~Fetch() {
  for (HINTERNET handle : {session, connection, request}) {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
}

void Fetch::SetTimeouts(DWORD connect_ms, DWORD send_ms, DWORD receive_ms) {
  for (auto [option, value] : {std::pair{INTERNET_OPTION_CONNECT_TIMEOUT, connect_ms},
                               std::pair{INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, receive_ms},
                               std::pair{INTERNET_OPTION_CONTROL_SEND_TIMEOUT, send_ms}}) {
    InternetSetOptionA(request, option, &value, sizeof value);
  }
}

BOOL Fetch::Send(const std::string& headers) {
  return HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0);
}

std::string Fetch::ReadAll() {
  std::string body;
  char buffer[kReadSize];
  DWORD count = 1;
  while (count > 0) {
    count = 0;
    InternetReadFile(request, buffer, kReadSize, &count);
    largest_read = std::max(largest_read, count);
    body.append(buffer, std::min(count, kReadSize));
  }
  return body;
}

std::string FetchAs(const HttpServer& server, const std::string& path) {
  Fetch fetch("127.0.0.1", server.port(), path);
  fetch.Send(HeaderBlockFor(server.Address(path)));
  return fetch.ReadAll();
}
