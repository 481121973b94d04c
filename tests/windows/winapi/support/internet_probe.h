#pragma once
// What the system's Internet functions kept behind a request, read back from
// the system itself.
#include <cstdint>
#include <string>

std::uint32_t LastErrorCode();

// Whether the user's Internet cache holds an entry for `url`.
bool HasCacheEntry(const std::string& url);

// The cookies the system would send to `url`; empty when none is stored.
std::string StoredCookies(const std::string& url);
