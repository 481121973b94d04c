#pragma once
#include <chrono>
#include <cstddef>

#include "core/text.h"

// How much one fetch may take: a body of at most `most_bytes` bytes, and the
// whole fetch, from opening the session to the last read, within `whole`.
struct FetchBounds {
  std::size_t most_bytes;
  std::chrono::milliseconds whole;
};

// The answers fetched are a flag and an address, a few bytes each: 64 KiB is
// far beyond any of them. A slow but honest server uses each of the four
// waits of a fetch at most once, each bounded by the 18 s time-out: the
// connection, the sending, the start of the answer and its few bytes.
inline constexpr FetchBounds kFetchBounds{64 * 1024, std::chrono::milliseconds(4 * 18000)};

// Fetches `address` (as UrlHostOf, UrlPortOf and UrlPathOf read it) with one
// HTTP/1.1 GET over a direct connection and returns the body up to its first
// zero byte, whatever the status. The empty Text when nothing could be
// fetched; the bytes so far when the body breaks off. Before every read of the
// body, pending window events are processed. The bounds never change a text
// the whole body would give: once a zero byte has come, the text before it is
// the answer, and reading stops at the bounds. Without a zero byte within
// kFetchBounds.most_bytes, or when the fetch outlasts kFetchBounds.whole
// before one came, the answer is the empty Text, as for a server that never
// answers.
Text FetchWebText(const Text& address);

// The same within other bounds.
Text FetchWebTextWithin(const Text& address, const FetchBounds& bounds);
