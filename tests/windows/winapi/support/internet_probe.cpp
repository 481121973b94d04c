#include "internet_probe.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

namespace {

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::uint32_t LastErrorCode() { return GetLastError(); }

bool HasCacheEntry(const std::string& url) {
  DWORD size = 0;
  if (GetUrlCacheEntryInfoW(Widened(url).c_str(), nullptr, &size)) return true;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

std::string StoredCookies(const std::string& url) {
  DWORD size = 0;
  const std::wstring wide = Widened(url);
  if (!InternetGetCookieW(wide.c_str(), nullptr, nullptr, &size) || size == 0) return {};
  std::vector<wchar_t> cookies(size + 1);  // the size is in bytes or characters by version
  if (!InternetGetCookieW(wide.c_str(), nullptr, cookies.data(), &size)) return {};
  return std::string(cookies.begin(), cookies.begin() + static_cast<std::ptrdiff_t>(wcsnlen(cookies.data(), cookies.size())));
}

std::string PlainFetch(const std::string& url) {
  std::string body;
  HINTERNET session = InternetOpenW(L"probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET request = session != nullptr ? InternetOpenUrlW(session, Widened(url).c_str(), nullptr, 0, 0, 0) : nullptr;
  char buffer[512];
  DWORD count = 0;
  while (request != nullptr && InternetReadFile(request, buffer, sizeof buffer, &count) && count > 0)
    body.append(buffer, count);
  for (HINTERNET handle : {request, session}) {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
  return body;
}

void ForgetPlainFetch(const std::string& url, const std::string& cookie_name) {
  InternetSetCookieW(Widened(url).c_str(), Widened(cookie_name).c_str(),
                     L"gone; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/");
  DeleteUrlCacheEntryW(Widened(url).c_str());
}
