#pragma once
// The libraries the program calls functions of by name, loaded on first use
// and unloaded at shutdown.
#include <string>
#include <string_view>

namespace rt {

// A library of the system (wininet.dll, user32.dll, ...): loaded from the
// system folder and nowhere else. Names are compared without regard to case.
bool IsSystemLibrary(std::string_view library);

// Where any other library is loaded from, and only from: beside the executable.
std::wstring PathBesideExecutable(std::string_view executable_directory, std::string_view library);

// The system's own words for an error code, as UTF-8; empty if it has none.
// Its texts may name the object with "%1" ("%1 is not a valid application"):
// `subject` takes that place, and any other insert is left out, never filled
// from memory the caller did not give.
std::string SystemErrorText(unsigned long error, std::string_view subject);

// Unloads every library loaded by name, the last loaded first.
void UnloadLibrariesLoadedByName();

}  // namespace rt
