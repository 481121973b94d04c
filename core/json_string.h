#pragma once
// Text written into JSON or a script: one quoting rule for every writer.
#include <string>
#include <string_view>

// `utf8` as a double-quoted string literal that JSON and JavaScript both read
// back unchanged: quotes and backslashes escaped, control bytes as \u00XX,
// everything else (UTF-8 included) as it is.
std::string JsonStringLiteral(std::string_view utf8);
