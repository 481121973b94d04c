#include "stand_in_log.h"

#include <windows.h>

#include <cstdlib>

#include "tests/windows/webview2_standin/shared_text.h"

namespace test_support {
namespace {

std::size_t ValueAt(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  const std::size_t at = line.find(key);
  return at == std::string::npos ? std::string::npos : at + key.size();
}

}  // namespace

std::vector<std::string> LogEvents(const std::wstring& path, const std::string& event) {
  const std::string text = standin::FileBytes(path);
  const std::string mark = "{\"event\": \"" + event + "\",";
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a line still being written
    const std::string line = text.substr(start, end - start);
    if (line.rfind(mark, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> TextField(const std::string& line, const std::string& name) {
  std::size_t at = ValueAt(line, name);
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\' || at + 1 >= line.size()) {
      text.push_back(line[at]);
      continue;
    }
    const char escaped = line[++at];
    if (escaped == 'n') text.push_back('\n');
    else if (escaped == 'r') text.push_back('\r');
    else if (escaped == 't') text.push_back('\t');
    else if (escaped == 'u' && at + 4 < line.size()) {
      text.push_back(static_cast<char>(std::strtol(line.substr(at + 1, 4).c_str(), nullptr, 16)));
      at += 4;
    } else {
      text.push_back(escaped);
    }
  }
  return text;
}

std::optional<std::string> BareField(const std::string& line, const std::string& name) {
  const std::size_t at = ValueAt(line, name);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t end = line.find_first_of(",}", at);
  return line.substr(at, end - at);
}

}  // namespace test_support
