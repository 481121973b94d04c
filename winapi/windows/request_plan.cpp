/*
 * Helpers that put a stored request's parts into the form the system's calls take, and decide
 * whether its redirections are followed.
 */
#include "winapi/windows/request_plan.h"

#include <string_view>

#include "runtime/windows/wide_text.h"

namespace wininet {
namespace {

constexpr std::uint32_t kNoAutoRedirect = 0x00200000;

}  // namespace

void ApplyTimeouts(const TimeoutSettings& settings, SystemHandle handle) {
  // Replayed in the order set, so the later of two values for one option wins.
  for (auto [option, value] : settings) SystemInternetSetOption(handle, option, &value, sizeof value);
}

AcceptTypes::AcceptTypes(const char* const* types) : given_(types != nullptr) {
  if (types == nullptr) return;
  // An empty list is still a given one: get() then returns a list holding just the ending null,
  // not a null pointer.
  for (const char* const* type = types; *type != nullptr; ++type) texts_.push_back(rt::WideFromCp936(*type));
}

// The pointers are taken afresh: a moved text may hold its characters elsewhere.
const wchar_t** AcceptTypes::get() {
  if (!given_) return nullptr;
  pointers_.clear();
  for (const std::wstring& text : texts_) pointers_.push_back(text.c_str());
  pointers_.push_back(nullptr);
  return pointers_.data();
}

bool FollowsRedirections(const char* verb, std::uint32_t core_flags) {
  if ((core_flags & kNoAutoRedirect) != 0) return false;
  // A null or empty verb counts as GET. The comparison is case-sensitive, so "get" is not
  // followed.
  const std::string_view name = verb == nullptr ? "" : verb;
  return name.empty() || name == "GET" || name == "HEAD";
}

const wchar_t* PointerTo(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

}  // namespace wininet
