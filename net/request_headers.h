#pragma once
#include "core/text.h"

// The header block sent with a fetch of `address`: Accept, Referer (the
// address exactly as given) and Accept-Language, each line ending in "\r\n".
// A line is left out when the block built so far already holds its header
// name, letter case ignored; only a Referer holding "Accept-Language: " can
// cause that.
Text BuildRequestHeaders(const Text& address);
