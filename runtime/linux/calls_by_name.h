#pragma once
// The libraries the program calls functions of by name, loaded on first use
// and unloaded at shutdown.
#include <string>

namespace rt {

// Where a library named without a path is looked for: the executable's
// directory first, then the system's own search.
std::string LibraryCandidateInDirectory(const std::string& directory, const std::string& library);

// Unloads every library loaded by name, the last loaded first.
void UnloadLibrariesLoadedByName();

}  // namespace rt
