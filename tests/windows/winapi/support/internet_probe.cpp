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
