#include "runtime/windows/check/dll_search_probe.h"

#include <windows.h>

namespace check {
namespace {

bool FileIsThere(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(path, MAX_PATH + 1);
  return length > 0 && length <= MAX_PATH ? std::wstring(path, length) : std::wstring();
}

}  // namespace

DllSearchSeen SeeDllSearch(const std::wstring& folder, const std::wstring& name) {
  // A bare name finds a loaded module of that name wherever it came from,
  // and one in the system folder is allowed: neither tells anything.
  const std::wstring system = SystemFolder();
  if (!FileIsThere(folder + L"\\" + name) || system.empty() || FileIsThere(system + L"\\" + name) ||
      GetModuleHandleW(name.c_str()) != nullptr)
    return DllSearchSeen::kNotMeasured;
  // Mapped as the loader maps a library, so the search is the one a load
  // makes (a data file's is not, on every system), but neither its entry
  // point nor its imports run; let go at once, so the full path's load later
  // is a load of its own.
  const HMODULE found = LoadLibraryExW(name.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (found == nullptr) return DllSearchSeen::kSystemFolderOnly;
  FreeLibrary(found);
  return DllSearchSeen::kBesideProgram;
}

std::string DllSearchFigure(DllSearchSeen seen, const std::string& name) {
  switch (seen) {
    case DllSearchSeen::kSystemFolderOnly:
      return "system folder only: " + name + " beside the program is not found by its bare name";
    case DllSearchSeen::kBesideProgram:
      return "not restricted: " + name + " beside the program is found by its bare name";
    case DllSearchSeen::kNotMeasured:
      break;
  }
  return "not measured: no " + name + " beside the program alone";
}

}  // namespace check
