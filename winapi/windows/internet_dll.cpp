/*
 * Passes calls on to wininet.dll through function pointers. Each wrapper whose name starts with
 * System gets its pointer from Lookup, keeps it in a static local and hands its arguments over in
 * the system's order. The system's BOOL results come back as bool and its DWORD counts as
 * fixed-width integers, so the header needs no Windows types. A session handle is used to open a
 * connection, a connection to open a request, and the request is then sent, queried and read. No
 * handle is recorded here, so closing them is left to the caller.
 */
#include "winapi/windows/internet_dll.h"

#include <windows.h>

#include "runtime/runtime.h"

namespace wininet {
namespace {

// wininet.h is not included: its declarations would bind the program to the
// import library, and the functions are called by name.
using HInternet = void*;
using InternetOpenW = HInternet(WINAPI*)(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD);
using InternetConnectW = HInternet(WINAPI*)(HInternet, LPCWSTR, WORD, LPCWSTR, LPCWSTR, DWORD, DWORD, DWORD_PTR);
using HttpOpenRequestW = HInternet(WINAPI*)(HInternet, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR*, DWORD,
                                            DWORD_PTR);
using InternetSetOptionW = BOOL(WINAPI*)(HInternet, DWORD, LPVOID, DWORD);
using HttpSendRequestW = BOOL(WINAPI*)(HInternet, LPCWSTR, DWORD, LPVOID, DWORD);
using InternetReadFile = BOOL(WINAPI*)(HInternet, LPVOID, DWORD, LPDWORD);
using InternetQueryDataAvailable = BOOL(WINAPI*)(HInternet, LPDWORD, DWORD, DWORD_PTR);
using InternetCloseHandle = BOOL(WINAPI*)(HInternet);
using HttpQueryInfoW = BOOL(WINAPI*)(HInternet, DWORD, LPVOID, LPDWORD, LPDWORD);

// The cast checks nothing: Function must match the named export's parameters and calling
// convention, or the call goes wrong at run time though it compiles.
template <class Function>
Function Lookup(const char* name) {
  return reinterpret_cast<Function>(rt::FunctionByName("wininet.dll", name));
}

}  // namespace

SystemHandle SystemInternetOpen(const wchar_t* agent, std::uint32_t access_type, const wchar_t* proxy,
                                const wchar_t* proxy_bypass, std::uint32_t flags) {
  // A static local is initialised once even when several threads arrive together, so later calls
  // reuse the pointer without another lookup.
  static const auto open = Lookup<InternetOpenW>("InternetOpenW");
  return open(agent, access_type, proxy, proxy_bypass, flags);
}

SystemHandle SystemInternetConnect(SystemHandle session, const wchar_t* server_name, std::uint16_t port,
                                   const wchar_t* user_name, const wchar_t* password, std::uint32_t service,
                                   std::uint32_t flags, std::uintptr_t context) {
  static const auto connect = Lookup<InternetConnectW>("InternetConnectW");
  return connect(session, server_name, port, user_name, password, service, flags, context);
}

SystemHandle SystemHttpOpenRequest(SystemHandle connection, const wchar_t* verb, const wchar_t* object_name,
                                   const wchar_t* version, const wchar_t* referrer, const wchar_t** accept_types,
                                   std::uint32_t flags, std::uintptr_t context) {
  static const auto open_request = Lookup<HttpOpenRequestW>("HttpOpenRequestW");
  return open_request(connection, verb, object_name, version, referrer, accept_types, flags, context);
}

bool SystemInternetSetOption(SystemHandle handle, std::uint32_t option, void* buffer, std::uint32_t length) {
  static const auto set_option = Lookup<InternetSetOptionW>("InternetSetOptionW");
  return set_option(handle, option, buffer, length) != FALSE;
}

// headers_length counts wide characters, while optional_length counts bytes.
bool SystemHttpSendRequest(SystemHandle request, const wchar_t* headers, std::uint32_t headers_length,
                           void* optional, std::uint32_t optional_length) {
  static const auto send = Lookup<HttpSendRequestW>("HttpSendRequestW");
  return send(request, headers, headers_length, optional, optional_length) != FALSE;
}

bool SystemInternetReadFile(SystemHandle file, void* buffer, std::uint32_t bytes_to_read,
                            std::uint32_t* bytes_read) {
  static const auto read = Lookup<InternetReadFile>("InternetReadFile");
  // DWORD and std::uint32_t are distinct types of the same size, so the system writes to a local
  // that is then copied. Starting at 0 gives the caller a defined count even if the call fails
  // before setting it.
  DWORD count = 0;
  const BOOL ok = read(file, buffer, bytes_to_read, &count);
  *bytes_read = count;
  // A true result with a count of 0 means the end of the body, so callers need both values.
  return ok != FALSE;
}

bool SystemInternetQueryDataAvailable(SystemHandle file, std::uint32_t* available) {
  static const auto query = Lookup<InternetQueryDataAvailable>("InternetQueryDataAvailable");
  DWORD count = 0;
  const BOOL ok = query(file, &count, 0, 0);
  *available = count;
  return ok != FALSE;
}

bool SystemInternetCloseHandle(SystemHandle handle) {
  static const auto close = Lookup<InternetCloseHandle>("InternetCloseHandle");
  return close(handle) != FALSE;
}

bool SystemHttpQueryInfo(SystemHandle request, std::uint32_t info_level, void* buffer, std::uint32_t* length) {
  static const auto query = Lookup<HttpQueryInfoW>("HttpQueryInfoW");
  // The size goes in as the buffer's capacity and is copied back even on failure: when the buffer
  // is too small, the system leaves the needed size there and the caller can retry with it.
  DWORD size = *length;
  const BOOL ok = query(request, info_level, buffer, &size, nullptr);
  *length = size;
  return ok != FALSE;
}

void SetLastErrorCode(std::uint32_t code) { ::SetLastError(code); }

// Read this straight after the failing call, since a later system call on the same thread may
// replace the code.
std::uint32_t LastErrorCode() { return ::GetLastError(); }

}  // namespace wininet
