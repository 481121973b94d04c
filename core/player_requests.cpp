/*
 * Decides which player file, if any, a web request may have. PathUnderBase cuts the path out of a
 * full address, and AnswerPlayerRequest then puts a path through the name check, the type lookup
 * and the list of files present. The answer starts as "not found" and turns into 200 only when all
 * three agree. Nothing here opens a file; the caller gets a name to send.
 */
#include "core/player_requests.h"

#include <algorithm>
#include <array>

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// Folds ASCII letters only, so the result does not depend on the locale.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// Windows opens a device for these names whatever extension follows them.
bool IsDeviceName(std::string_view name) {
  // The stem ends at the first dot, so "nul.min.js" is caught as "nul"; with no dot it is the
  // whole name.
  const std::string_view stem = name.substr(0, name.find('.'));
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
    if (SameLetters(stem, device)) return true;
  }
  // What is left are the numbered ports, three letters and one digit, such as "com1" or "LPT9".
  if (stem.size() != 4 || stem[3] < '0' || stem[3] > '9') return false;
  return SameLetters(stem.substr(0, 3), "COM") || SameLetters(stem.substr(0, 3), "LPT");
}

std::string_view WithoutQuery(std::string_view path) { return path.substr(0, path.find_first_of("?#")); }

}  // namespace

std::string PlayerFileAnswer::HeaderLines() const {
  std::string lines;
  for (const auto& [name, value] : headers) {
    if (!lines.empty()) lines += "\r\n";
    lines += name + ": " + value;
  }
  return lines;
}

std::optional<std::string_view> PlayerFileNameOf(std::string_view path) {
  std::string_view name = WithoutQuery(path);
  // Only one slash is dropped; a second one fails the character check below.
  if (name.starts_with('/')) name.remove_prefix(1);
  if (name.empty() || name.size() > kLongestPlayerFileName) return std::nullopt;
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) return std::nullopt;
  // Hidden files, "." and ".."; Windows drops a trailing dot, so "x.js."
  // would open "x.js".
  if (name.front() == '.' || name.back() == '.') return std::nullopt;
  if (IsDeviceName(name)) return std::nullopt;
  // The result is a view into `path` and is valid only as long as the caller's text.
  return name;
}

std::string PlayerFileContentType(std::string_view name) {
  // The endings are compared with case, so "a.JS" has no type and is not served.
  if (name.ends_with(".wasm")) return "application/wasm";
  if (name.ends_with(".js")) return "application/javascript";
  return {};
}

PlayerFileAnswer AnswerPlayerRequest(std::string_view path, const std::vector<std::string>& files) {
  PlayerFileAnswer answer;
  // Pages of any origin fetch these files, the module with CORS; a missing
  // file must read as missing to them too, not as a blocked request.
  answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
  const auto name = PlayerFileNameOf(path);
  const std::string type = name ? PlayerFileContentType(*name) : std::string();
  // A refused name leaves the type empty, so this test must come first: it keeps *name from being
  // read when there is no name.
  if (type.empty() || std::find(files.begin(), files.end(), *name) == files.end()) {
    answer.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    return answer;
  }
  answer.status = 200;
  answer.reason = "OK";
  answer.file = std::string(*name);
  answer.headers.emplace_back("Content-Type", type);
  return answer;
}

std::optional<std::string_view> PathUnderBase(std::string_view address, std::string_view base) {
  if (base.empty() || base.back() != '/' || address.size() < base.size()) return std::nullopt;
  if (!SameLetters(address.substr(0, base.size()), base)) return std::nullopt;
  return address.substr(base.size() - 1);
}
