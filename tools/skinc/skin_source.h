#pragma once
// The readable skin source (resources/skins/README.md): sections in square
// brackets, one "key = value" per line, whole-line comments with '#' or ';'.
// Order is kept, since an image's lines are drawing steps.
#include <stdexcept>
#include <string>
#include <vector>

namespace skinc {

struct SourceLine {
  std::string key, value;
  int line = 0;
};

struct SourceSection {
  std::string kind;  // "info", "palette", "metrics", "fonts", "image"
  std::string name;  // the image's name; empty for the others
  int line = 0;
  std::vector<SourceLine> lines;
};

// A mistake in a source file, carrying its line for the message.
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

std::vector<SourceSection> ParseSource(const std::string& text);

// Splits at runs of spaces and tabs.
std::vector<std::string> Words(const std::string& text);

}  // namespace skinc
