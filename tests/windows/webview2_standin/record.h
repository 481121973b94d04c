#pragma once
// What the program asked of the engine, one JSON object a line, appended to
// the file named by QZ_WEBVIEW2_STANDIN_LOG.
#include <windows.h>

#include <string>
#include <string_view>

namespace standin {

// A JSON object under construction: Field(...) adds a member.
class Record {
 public:
  explicit Record(std::string_view event);
  Record& Field(std::string_view name, std::wstring_view text);
  Record& Field(std::string_view name, const wchar_t* text);  // null is written as null
  Record& Field(std::string_view name, long long number);
  Record& Field(std::string_view name, double number);
  Record& Flag(std::string_view name, bool value);
  Record& Rect(std::string_view name, const RECT& rect);  // [left, top, width, height]
  // Appends the line to the log.
  void Write();

 private:
  std::string line_;
};

std::string Utf8(std::wstring_view text);
std::wstring Environment(const wchar_t* name);

}  // namespace standin
