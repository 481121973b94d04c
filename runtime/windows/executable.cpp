#include "runtime/windows/executable.h"

#include <windows.h>

#include <algorithm>

#include "runtime/runtime.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr DWORD kLongestPath = 32768;  // the limit of the wide path functions

bool HasDriveAfterPrefix(std::wstring_view path) {
  return path.size() >= kLongPathPrefix.size() + 2 && path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix &&
         path[kLongPathPrefix.size() + 1] == L':';
}

}  // namespace

std::string DirectoryOfModulePath(std::wstring_view module_path) {
  if (HasDriveAfterPrefix(module_path)) module_path.remove_prefix(kLongPathPrefix.size());
  const auto backslash = module_path.rfind(L'\\');
  if (backslash == std::wstring_view::npos) return ".";
  return Utf8FromWide(module_path.substr(0, backslash));
}

std::wstring ExecutablePath(unsigned long first_buffer_length) {
  // The call cuts a path that does not fit and says so only through the
  // length it returns: grow until it fits, up to the longest path there is.
  for (DWORD length = std::clamp<DWORD>(first_buffer_length, 1, kLongestPath);; length = std::min(length * 2, kLongestPath)) {
    std::wstring path(length, L'\0');
    const DWORD written = GetModuleFileNameW(nullptr, path.data(), length);
    if (written == 0) return {};
    if (written < length) {
      path.resize(written);
      return path;
    }
    if (length == kLongestPath) return {};
  }
}

std::string ExecutableDirectory() {
  const std::wstring path = ExecutablePath();
  return path.empty() ? std::string(".") : DirectoryOfModulePath(path);
}

}  // namespace rt
