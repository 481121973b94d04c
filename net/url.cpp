/*
 * Cuts an address into host, port and path by searching for separators. Positions count from 1 and
 * -1 means not found. Host and port both start from the same host part, while the path is found by
 * locating the finished host in the address again.
 */
#include "net/url.h"

#include "core/text_ops.h"

namespace {

const Text kPrefix = "http://";
constexpr std::int64_t kAfterPrefix = 8;

// Seven bytes can hold a seven-byte match only at their start.
bool HasPrefix(const Text& address) {
  return FindText(FirstBytes(address, 7), kPrefix, 1, LetterCase::Ignored) == 1;
}

// What stands between the prefix (if any) and the first "/" after it.
Text HostPartOf(const Text& address) {
  const auto length = static_cast<std::int64_t>(address.size());
  if (HasPrefix(address)) {
    const std::int64_t slash = FindText(address, "/", kAfterPrefix, LetterCase::Ignored);
    if (slash == -1) return LastBytes(address, length - 7);
    return BytesFrom(address, kAfterPrefix, slash - kAfterPrefix);
  }
  const std::int64_t slash = FindText(address, "/", 1, LetterCase::Ignored);
  if (slash == -1) return address;
  return FirstBytes(address, slash - 1);
}

}  // namespace

Text UrlHostOf(const Text& address) {
  Text host = HostPartOf(address);
  const std::int64_t colon = FindText(host, ":", 1, LetterCase::Ignored);
  if (colon != -1) host = FirstBytes(host, colon - 1);
  return LowerAscii(host);
}

std::int32_t UrlPortOf(const Text& address) {
  const Text host = HostPartOf(address);
  const std::int64_t colon = FindText(host, ":", 1, LetterCase::Ignored);
  if (colon == -1) return 80;
  return ReadLeadingNumber(LastBytes(host, static_cast<std::int64_t>(host.size()) - colon));
}

Text UrlPathOf(const Text& address) {
  const Text host = UrlHostOf(address);
  const std::int64_t from = HasPrefix(address) ? kAfterPrefix : 1;
  const std::int64_t host_at = FindText(address, host, from, LetterCase::Ignored);
  const std::int64_t slash = FindText(address, "/", host_at, LetterCase::Ignored);
  if (slash == -1) return "/";
  // The + 1 counts the slash itself: with size 16 and slash 15, two bytes give "/a".
  return BytesFrom(address, slash, static_cast<std::int64_t>(address.size()) - slash + 1);
}
