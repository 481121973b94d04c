/*
 * Builds JSON in one string, with a single flag deciding whether a comma comes before the next
 * item. Opening a container or writing a key clears the flag; a finished value or a closed
 * container sets it. Nesting is not tracked, so callers must pair each Begin with its End and
 * write one value after each Key.
 */
#include "json_writer.h"

#include "core/json_string.h"

#include <windows.h>


namespace reader {

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // Measures first, then fills. The explicit length keeps embedded nulls and adds no terminator.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

void JsonWriter::BeforeValue() {
  if (need_comma_) out_ += ',';
  need_comma_ = true;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  need_comma_ = false;
}

void JsonWriter::EndObject() {
  out_ += '}';
  need_comma_ = true;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  need_comma_ = false;
}

void JsonWriter::EndArray() {
  out_ += ']';
  need_comma_ = true;
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  out_ += '"';
  // Copied without escaping, so names must contain no quotes, backslashes or control characters.
  out_ += name;
  out_ += "\":";
  need_comma_ = false;
}

void JsonWriter::Text(std::wstring_view value) {
  BeforeValue();
  out_ += JsonStringLiteral(Utf8FromWide(value));
}

void JsonWriter::Number(long long value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::Rect(long left, long top, long width, long height) {
  BeginArray();
  Number(left);
  Number(top);
  Number(width);
  Number(height);
  EndArray();
}

}  // namespace reader
