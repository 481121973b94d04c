#pragma once
// Whether the process's library search really is the system folder only:
// a library named without its path that lies beside the program, and not in
// the system folder, must not be found. The loader is such a library, so the
// check looks for it by its bare name before loading it by its full path.
#include <string>

namespace check {

enum class DllSearchSeen {
  kSystemFolderOnly,  // the bare name did not find the file beside the program
  kBesideProgram,     // it did: a library planted there would be loaded
  kNotMeasured,       // no such file beside the program, one in the system folder, or already loaded
};

// Looks for `name` (a file in `folder`, the program's own) by its bare name;
// nothing of it runs.
DllSearchSeen SeeDllSearch(const std::wstring& folder, const std::wstring& name);

// The report's figure for what was seen, naming `name`.
std::string DllSearchFigure(DllSearchSeen seen, const std::string& name);

}  // namespace check
