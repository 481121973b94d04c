#include <windows.h>

#include <string>

#include "runtime/windows/wide_text.h"
#include "winapi/file_ops.h"

// Hidden and nothing else: the archive, read-only and system attributes the
// file may carry are cleared with it.
bool MarkHidden(const std::string& path) {
  if (path.empty()) return false;
  try {
    return SetFileAttributesW(rt::WidePath(path).c_str(), FILE_ATTRIBUTE_HIDDEN) != FALSE;
  } catch (...) {
    return false;
  }
}
