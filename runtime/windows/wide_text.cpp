/*
 * Converts text between UTF-16 and the byte encodings the program holds, and shapes paths for the
 * wide file functions. Each conversion runs twice: once to learn the length, once to fill a string
 * of just that size. A path gets its backslashes before its prefix, because the prefix test looks
 * for a backslash after the colon.
 */
#include "runtime/windows/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace rt {
namespace {

constexpr UINT kChineseCodePage = 936;
constexpr std::size_t kClassicPathLimit = 248;  // leaves room for a file name within MAX_PATH

std::wstring Widen(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  // The explicit length means no terminating null is needed or counted; a length of 0 would make
  // the call fail, hence the early return.
  const int needed = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), needed);
  return wide;
}

bool IsAbsoluteDrivePath(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

}  // namespace

std::wstring WideFromCp936(std::string_view cp936) { return Widen(kChineseCodePage, cp936); }

std::wstring WideFromUtf8(std::string_view utf8) { return Widen(CP_UTF8, utf8); }

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

std::wstring WideNativePath(std::string_view utf8_path) {
  std::wstring path = WideFromUtf8(utf8_path);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring LongPathForm(std::wstring path) {
  // At 248 characters a path stays as it is; at 249 it grows to 253. A path already prefixed has
  // no colon second, so it is not prefixed twice.
  if (path.size() > kClassicPathLimit && IsAbsoluteDrivePath(path)) path.insert(0, L"\\\\?\\");
  return path;
}

std::wstring WidePath(std::string_view utf8_path) { return LongPathForm(WideNativePath(utf8_path)); }

}  // namespace rt
