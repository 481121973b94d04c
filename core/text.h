#pragma once
// Text: a byte string in code page 936 with no zero byte inside. An absent Text
// and the empty Text are the same value. Positions are 1-based byte positions;
// a search that finds nothing gives -1.
#include <string>

using Text = std::string;
