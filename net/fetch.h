#pragma once
#include "core/text.h"

// Fetches `address` (as UrlHostOf, UrlPortOf and UrlPathOf read it) with one
// HTTP/1.1 GET over a direct connection and returns the body up to its first
// zero byte, whatever the status. The empty Text when nothing could be
// fetched; the bytes so far when the body breaks off. Before every read of the
// body, pending window events are processed.
Text FetchWebText(const Text& address);
