#pragma once
// Where a file is written before it takes its name.
#include <string>

// A temporary file's path beside `path` (a plain path, '\\' only), in the
// form the file functions take: with the long-path prefix when its own
// length, some 23 characters more than the target's, needs it.
std::wstring TemporaryPathBeside(const std::wstring& path);
