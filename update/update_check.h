#pragma once
#include "core/text.h"

// Host[:port] of the maker's web server, fixed when the program is built.
extern const Text UpdateServerHost;

// Fetches the download page address and the version flag into the globals.
void FetchUpdateInfo();

// Returns only when the flag is exactly "1"; otherwise tells the user, hands a
// web address to the system, and ends the program with exit code 0.
void EnforceUpdate();

// A message box that closes by itself after `milliseconds`.
void ShowTimedMessage(const Text& text, const Text& caption, int milliseconds);

// Whether this build may still be used: the flag is exactly the one byte "1".
bool IsCurrentVersion(const Text& flag);

// Whether `address` begins with "http://" or "https://", in any letter case.
bool IsWebAddress(const Text& address);
