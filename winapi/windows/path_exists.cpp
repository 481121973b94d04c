#include <windows.h>

#include <string>

#include "runtime/windows/wide_text.h"
#include "winapi/file_ops.h"

namespace {

// No file name holds these, and the search below would read them as a pattern.
bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// An entry that cannot be opened for its attributes, such as one in use by
// the system, is still found by listing its directory.
bool FoundByListing(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

}  // namespace

bool PathEntryExists(const std::string& path) {
  if (path.empty() || HasWildcard(path)) return false;
  try {
    const std::wstring wide = rt::WidePath(path);
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    return FoundByListing(wide);
  } catch (...) {
    return false;
  }
}
