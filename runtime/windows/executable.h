#pragma once
// The executable's own place on disk.
#include <string>
#include <string_view>

namespace rt {

// The directory part of a module's full path, as UTF-8: everything before the
// last backslash, so never a trailing backslash ("C:" for a program in a
// drive's root). The long-path prefix "\\?\" of a drive path is dropped: the
// path functions add it again where a path needs it.
std::string DirectoryOfModulePath(std::wstring_view module_path);

// The full path of the running executable, however long; empty if the system
// cannot tell. The buffer starts at `first_buffer_length` characters and grows.
std::wstring ExecutablePath(unsigned long first_buffer_length = 260);

}  // namespace rt
