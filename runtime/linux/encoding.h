#pragma once
// Code page 936 meets UTF-8 only where text reaches the toolkit.
#include <string>

namespace rt {

// Bytes that are not valid code page 936 become U+FFFD; never fails.
std::string Utf8FromCp936(const std::string& cp936);

}  // namespace rt
