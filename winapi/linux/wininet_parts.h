#pragma once
// The pieces of a request checked and shaped before libcurl sees them.
#include <string>
#include <string_view>
#include <vector>

#include "winapi/request_rules.h"  // IsPlainHostName, RequestTargetOf

namespace wininet {

// An HTTP method token.
bool IsMethodToken(std::string_view verb);

// The non-empty lines of a header block; any CR or LF ends a line.
std::vector<std::string> HeaderLinesOf(std::string_view block);

// True when `text` begins with `prefix`, ASCII letter case ignored.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// The value of a header line, without surrounding blanks and line end.
std::string HeaderValueOf(std::string_view line);

// `reference` (a Location value) resolved against the absolute `base`; empty
// when either cannot be read as a URL.
std::string ResolvedReference(const char* base, const std::string& reference);

// True when one of `lines` is a header named `name` (letter case ignored).
bool HasHeader(const std::vector<std::string>& lines, std::string_view name);

}  // namespace wininet
