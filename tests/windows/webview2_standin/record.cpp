/*
 * Builds one line of JSON text piece by piece and appends it to a log file named by an environment
 * variable. Constructing a record opens the object and takes the next sequence number, the chained
 * field calls add members to the same string, and writing closes the brace. The sequence counter
 * is shared by the records of the whole process. Without a log path, or when the file cannot be
 * opened, a record is dropped silently.
 */
#include "record.h"

#include "core/json_string.h"

#include <cstdio>

namespace standin {
namespace {

// The number is taken when a record is constructed, not when it is written, so a record that stays
// open while others are written appears after them with a lower number.
long long& Sequence() {
  static long long sequence = 0;
  return sequence;
}

}  // namespace

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  // The first call measures and the second converts. Passing an explicit length keeps a terminator
  // out of the count. Empty text has returned already, because the API treats a zero length as an
  // error.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  // On success the API returns the length without the terminator, but for a short buffer it
  // returns the size needed. A value longer than 4095 characters therefore reads as empty, just
  // like an unset one.
  return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

Record::Record(std::string_view event) {
  line_ = "{\"event\": " + JsonStringLiteral(event) + ", \"seq\": " + std::to_string(++Sequence());
}

Record& Record::Field(std::string_view name, std::wstring_view text) {
  line_ += ", " + JsonStringLiteral(name) + ": " + JsonStringLiteral(Utf8(text));
  return *this;
}

Record& Record::Field(std::string_view name, const wchar_t* text) {
  if (text == nullptr) {
    line_ += ", " + JsonStringLiteral(name) + ": null";
    return *this;
  }
  return Field(name, std::wstring_view(text));
}

Record& Record::Field(std::string_view name, long long number) {
  line_ += ", " + JsonStringLiteral(name) + ": " + std::to_string(number);
  return *this;
}

Record& Record::Field(std::string_view name, double number) {
  char text[64];
  // Seventeen significant digits are enough for a double to be read back exactly.
  std::snprintf(text, sizeof text, "%.17g", number);
  line_ += ", " + JsonStringLiteral(name) + ": " + text;
  return *this;
}

Record& Record::Flag(std::string_view name, bool value) {
  line_ += ", " + JsonStringLiteral(name) + ": " + (value ? "true" : "false");
  return *this;
}

Record& Record::Rect(std::string_view name, const RECT& rect) {
  // A rectangle with left 10, top 20, right 110 and bottom 70 is written as [10, 20, 100, 50].
  line_ += ", " + JsonStringLiteral(name) + ": [" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
           std::to_string(rect.right - rect.left) + ", " + std::to_string(rect.bottom - rect.top) + "]";
  return *this;
}

void Record::Write() {
  const std::wstring path = Environment(L"QZ_WEBVIEW2_STANDIN_LOG");
  if (path.empty()) return;
  // Append access makes each write land at the current end of the file, and the sharing flags let
  // others read or write it meanwhile.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // The closing brace and newline go out with the rest in a single write, which keeps a line in
  // one piece. The member string itself stays open.
  const std::string line = line_ + "}\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace standin
