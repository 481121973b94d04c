// The web view SDK's header asks for "EventToken.h"; mingw-w64 ships the same
// header in lower case, which a case-sensitive file system does not match.
#pragma once
#include <eventtoken.h>
