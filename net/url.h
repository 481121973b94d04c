#pragma once
// Splitting a web address of the form [http://]host[:port][/path]. Only the
// "http://" prefix is known (in any letter case); there is no user name, no
// bracketed host and no percent-decoding. No input is rejected.
#include <cstdint>

#include "core/text.h"

// The host name in lower case; empty when the address holds none.
Text UrlHostOf(const Text& address);

// The port number; 80 when the address gives none, 0 for an empty port text.
std::int32_t UrlPortOf(const Text& address);

// The object path, query and fragment included, case kept; "/" at least.
Text UrlPathOf(const Text& address);
