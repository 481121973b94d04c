#pragma once
// What the Internet layer checks and shapes in a request before the network
// sees it, the same on both platforms.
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

}  // namespace wininet
