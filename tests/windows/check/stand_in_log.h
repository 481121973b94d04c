#pragma once
// The stand-in engine's log, one JSON object a line: the lines of one event,
// and their plain fields (strings and numbers).
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The lines of the log at `path` whose event is `event`.
std::vector<std::string> LogEvents(const std::wstring& path, const std::string& event);

// The string member `name` of a log line, unescaped; nothing if absent.
std::optional<std::string> TextField(const std::string& line, const std::string& name);

// The number or true/false member `name`, as its text; nothing if absent.
std::optional<std::string> BareField(const std::string& line, const std::string& name);

}  // namespace test_support
