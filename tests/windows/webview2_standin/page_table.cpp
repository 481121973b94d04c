#include "page_table.h"

#include <windows.h>

#include "record.h"
#include "shared_text.h"

namespace standin {
namespace {

struct Line {
  std::string kind, part, rest;
  bool taken = false;
};

struct Table {
  std::wstring path;  // the file it was read from
  std::vector<Line> lines;
};

// "KIND PART REST": the first two words and what follows the second.
Line Parsed(const std::string& text) {
  Line line;
  const std::size_t first = text.find(' ');
  line.kind = text.substr(0, first);
  if (first == std::string::npos) return line;
  const std::size_t second = text.find(' ', first + 1);
  line.part = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) line.rest = text.substr(second + 1);
  return line;
}

// Read again whenever the variable names another file, so that what was
// taken of one table is not carried over to the next.
Table& Current() {
  static Table table;
  const std::wstring path = Environment(L"QZ_WEBVIEW2_STANDIN_PAGES");
  if (path == table.path) return table;
  table = Table{path, {}};
  const std::string text = path.empty() ? std::string() : FileBytes(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(start, end - start);
    if (!one.empty() && one.back() == '\r') one.pop_back();
    if (!one.empty()) table.lines.push_back(Parsed(one));
    start = end + 1;
  }
  return table;
}

bool Contains(std::wstring_view text, const std::string& part) {
  return !part.empty() && Utf8(text).find(part) != std::string::npos;
}

Line* NextLine(std::string_view kind, std::wstring_view address) {
  for (Line& line : Current().lines)
    if (!line.taken && line.kind == kind && Contains(address, line.part)) return &line;
  return nullptr;
}

}  // namespace

std::vector<std::string> NavigationActions(std::wstring_view address) {
  std::vector<std::string> actions;
  for (const Line& line : Current().lines)
    if (line.kind == "navigate" && Contains(address, line.part)) actions.push_back(line.rest);
  return actions;
}

std::optional<std::string> NextAction(std::string_view kind, std::wstring_view address) {
  Line* line = NextLine(kind, address);
  if (line == nullptr) return std::nullopt;
  line->taken = true;
  return line->rest;
}

bool ActionLeft(std::string_view kind, std::wstring_view address) { return NextLine(kind, address) != nullptr; }

std::optional<std::string> ScriptAnswer(std::wstring_view script) {
  std::vector<Line*> left;
  for (Line& line : Current().lines)
    if (line.kind == "script" && !line.taken && Contains(script, line.part)) left.push_back(&line);
  if (left.empty()) return std::nullopt;
  // The last one is never taken: it answers again and again.
  if (left.size() > 1) left.front()->taken = true;
  return left.front()->rest;
}

}  // namespace standin
