#pragma once
// The Flash player's files as the program reads them for its engine: a path
// the file functions take however deep the folder is, and a file read whole
// or not at all, so a page never runs half a script or half a module.
#include <objidl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "runtime/windows/com_ptr.h"

namespace rt {

// `name` in `folder` (a path with '\' only, not in the long form yet), as a
// file function takes it: the long form is decided on the whole path, which
// can pass the classic limit where the folder alone does not.
std::wstring PlayerFilePath(const std::wstring& folder, std::wstring_view name);

// A file read to its last byte into a stream of its own, at its start; or no
// stream and why: `missing` when there is no such file (any more), else the
// file could not be read whole.
struct WholeFileStream {
  ComPtr<IStream> stream;
  bool missing = false;
};
WholeFileStream StreamOfWholeFile(const std::wstring& path);

// One read as ReadFile makes it: up to `wanted` bytes into `into`, how many
// came in `got`; false when the read failed.
using FileRead = std::function<bool(void* into, DWORD wanted, DWORD& got)>;

// Exactly `size` bytes from `read` into `stream`: false when a read fails or
// the bytes end before `size` (a file cut short since its size was taken).
bool CopyWholeFile(const FileRead& read, LONGLONG size, IStream& stream);

}  // namespace rt
