#include "runtime/windows/check/scratch_data_folder.h"

#include <windows.h>


namespace check {
namespace {

constexpr DWORD kRemovalPatienceMs = 20000;

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // A link is removed itself; what it points to is not ours.
      const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!link) RemoveTree(path);
        RemoveDirectoryW(path.c_str());
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

ScratchDataFolder::ScratchDataFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return;
  std::wstring base = temp;
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = base + L"\\qingzhuan-check-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ScratchDataFolder::~ScratchDataFolder() {
  if (!path_.empty()) RemoveTree(path_);
}

bool ScratchDataFolder::Remove() {
  if (path_.empty()) return true;
  const ULONGLONG end = GetTickCount64() + kRemovalPatienceMs;
  for (;;) {
    RemoveTree(path_);
    if (!Exists(path_)) {
      path_.clear();
      return true;
    }
    if (GetTickCount64() >= end) return false;
    Sleep(200);
  }
}

}  // namespace check
