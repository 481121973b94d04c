/*
 * Checks and reshapes request text without keeping state. IsMethodToken, HeaderLinesOf and
 * HasHeader serve the building of a request; StartsWithIgnoringCase, HeaderValueOf and
 * ResolvedReference serve the reading of response headers and the following of redirects. Letter
 * case is handled for ASCII only, so the process locale has no effect on the results.
 */
#include "winapi/linux/wininet_parts.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace wininet {

namespace {

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimmedSpaces(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringFree {
  void operator()(char* text) const { curl_free(text); }
};

}  // namespace

bool IsMethodToken(std::string_view verb) {
  static constexpr std::string_view kTokenSymbols = "!#$%&'*+-.^_`|~";
  if (verb.empty()) return false;
  for (char c : verb) {
    // Spaces, control characters and line ends are in neither set, so a verb cannot split or
    // extend the request line.
    if (!IsAsciiLetterOrDigit(c) && kTokenSymbols.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::vector<std::string> HeaderLinesOf(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    const std::size_t end = block.find_first_of("\r\n");
    const std::string_view line = block.substr(0, end);
    // The LF of a CRLF pair yields an empty piece, which is dropped: "A: 1\r\nB: 2" gives "A: 1",
    // an empty piece and "B: 2", hence two lines.
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return lines;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string HeaderValueOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  // A line without a colon and a header with an empty value both give an empty string.
  if (colon == std::string_view::npos) return {};
  return std::string(TrimmedSpaces(line.substr(colon + 1)));
}

std::string ResolvedReference(const char* base, const std::string& reference) {
  const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  // Setting a URL on a handle that already holds one resolves it against the first, so the base
  // must go in before the reference. With a base path of /a/b, the reference "c" gives /a/c.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return {};
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
  // The text belongs to libcurl and needs curl_free; the returned string is copied from it before
  // owned releases it.
  const std::unique_ptr<char, CurlStringFree> owned(text);
  return text;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The whole name before the colon must match: "accept : x" counts as Accept, "Accept-Language:
    // x" does not.
    if (EqualIgnoringCase(TrimmedSpaces(std::string_view(line).substr(0, colon)), name)) return true;
  }
  return false;
}

}  // namespace wininet
