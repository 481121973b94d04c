/*
 * Cuts source text into sections of numbered key and value lines. ParseSource walks the text once:
 * a header opens a new section through ParseHeader, and each later pair joins the section opened
 * last. Whether a key or value makes sense is left to the caller.
 */
#include "tools/skinc/skin_source.h"

#include <sstream>

namespace skinc {
namespace {

// Dropping '\r' lets files with Windows line ends parse the same, since getline cuts only at '\n'.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

SourceSection ParseHeader(const std::string& header, int line) {
  // Splitting into words forgives extra blanks: "[ image  back ]" gives the kind "image" and the
  // name "back".
  const std::vector<std::string> words = Words(header);
  if (words.empty()) throw SourceError(line, "empty section name");
  SourceSection section{words[0], "", line, {}};
  if (section.kind == "image") {
    if (words.size() != 2) throw SourceError(line, "an image section is [image NAME]");
    section.name = words[1];
  } else if (words.size() != 1 || (section.kind != "info" && section.kind != "palette" && section.kind != "metrics" &&
                                   section.kind != "fonts")) {
    throw SourceError(line, "unknown section [" + header + "]");
  }
  return section;
}

}  // namespace

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<SourceSection> ParseSource(const std::string& text) {
  std::vector<SourceSection> sections;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Blank and comment lines count too, so an error names the line an editor shows.
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') throw SourceError(number, "unclosed section header");
      sections.push_back(ParseHeader(line.substr(1, line.size() - 2), number));
      continue;
    }
    // The first '=' splits, so "a = b = c" has the key "a" and the value "b = c".
    const auto equals = line.find('=');
    if (equals == std::string::npos) throw SourceError(number, "expected key = value");
    if (sections.empty()) throw SourceError(number, "a value before any section");
    const std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    if (key.empty() || value.empty()) throw SourceError(number, "empty key or value");
    sections.back().lines.push_back({key, value, number});
  }
  return sections;
}

}  // namespace skinc
