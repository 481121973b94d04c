#pragma once
// The texts of a request, checked and shaped before the system sees them.
#include <cstdint>
#include <string>
#include <string_view>

namespace wininet {

// Letters, digits, '-', '.' and '_' only, 1 to 253 bytes: a name that every
// URL parser reads as exactly this host and nothing else.
bool IsPlainHostName(std::string_view host);

// The object name as the request target: verbatim, except that spaces,
// control bytes and DEL are percent-encoded so they cannot end the request
// line. "/" for an empty name.
std::string RequestTargetOf(std::string_view object_name);

// The caller's header block: `length` bytes, or up to the terminating zero
// when `length` is 0xFFFFFFFF; empty for a null block.
std::string_view HeaderBlockOf(const char* headers, std::uint32_t length);

}  // namespace wininet
