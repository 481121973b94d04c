#pragma once
// A small JSON writer for the reader's report: UTF-8 out, texts taken as the
// wide strings the window functions give, escaped so any byte a control holds
// comes through unchanged and unambiguous.
#include <string>
#include <string_view>

namespace reader {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);
  void Text(std::wstring_view value);
  void Number(long long value);
  void Bool(bool value);
  void Null();
  void Rect(long left, long top, long width, long height);  // [left, top, width, height]

  const std::string& Result() const { return out_; }

 private:
  void BeforeValue();

  std::string out_;
  bool need_comma_ = false;
};

std::string Utf8FromWide(std::wstring_view wide);

}  // namespace reader
