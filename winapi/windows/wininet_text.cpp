/*
 * Views the caller's header bytes without copying them, so they must outlive the result.
 */
#include "winapi/windows/wininet_text.h"

namespace wininet {
namespace {

constexpr std::uint32_t kZeroTerminated = 0xFFFFFFFF;

}  // namespace

std::string_view HeaderBlockOf(const char* headers, std::uint32_t length) {
  if (headers == nullptr) return {};
  if (length == kZeroTerminated) return headers;
  // Zero bytes within `length` stay in.
  return {headers, length};
}

}  // namespace wininet
