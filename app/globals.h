#pragma once
#include "core/text.h"

// The body of the download page file, exactly as fetched.
extern Text UpdatePageAddress;
// The body of the version flag file, exactly as fetched.
extern Text VersionFlag;

// The exit routine: frees both globals.
void ReleaseGlobals();
