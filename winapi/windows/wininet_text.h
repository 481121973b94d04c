#pragma once
// The texts of a request, checked and shaped before the system sees them.
#include <cstdint>
#include <string>
#include <string_view>

#include "winapi/request_rules.h"  // IsPlainHostName, RequestTargetOf

namespace wininet {

// The caller's header block: `length` bytes, or up to the terminating zero
// when `length` is 0xFFFFFFFF; empty for a null block.
std::string_view HeaderBlockOf(const char* headers, std::uint32_t length);

}  // namespace wininet
