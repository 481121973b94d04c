#pragma once
// Where the core's texts meet the wide ("W") Windows functions. The core keeps
// its texts in code page 936 and its paths as UTF-8 (the one byte form that
// holds every file name Windows can have); both are converted here, so Chinese
// reads right and any install folder works whatever the system's code page.
#include <string>
#include <string_view>

namespace rt {

// Code page 936 bytes as UTF-16; a byte sequence that is not valid 936 becomes
// U+FFFD. Never fails.
std::wstring WideFromCp936(std::string_view cp936);

// UTF-8 as UTF-16 and back; invalid sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// A path for the wide file functions: '/' becomes '\', and an absolute path
// longer than the classic limit gets the "\\?\" prefix, so deep install
// folders work too.
std::wstring WidePath(std::string_view utf8_path);

// The same in two steps, for a caller that makes further paths from one (a
// longer name beside it): the path with '\' only, and the form a path takes
// when it is handed to a file function, decided on that path's own length.
std::wstring WideNativePath(std::string_view utf8_path);
std::wstring LongPathForm(std::wstring path);

}  // namespace rt
