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

// Fetches `url` through the system's functions with their defaults, none of
// the program's flags, and reads it to its end; the body.
std::string PlainFetch(const std::string& url);

// Takes from the system's stores what a plain fetch of `url` left there: the
// cookie `cookie_name` and the cache entry.
void ForgetPlainFetch(const std::string& url, const std::string& cookie_name);
