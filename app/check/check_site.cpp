#include "app/check/check_site.h"

#include "core/player_requests.h"

namespace check {
namespace {

std::string_view Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

std::optional<std::string> CheckSiteFile(std::string_view path) {
  const std::size_t end = path.find_first_of("?#");
  if (end != std::string_view::npos) path = path.substr(0, end);
  if (path.empty() || path.front() != '/') return std::nullopt;
  path.remove_prefix(1);
  std::string file;
  for (;;) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // The player's rule for one plain file name, part by part.
    const auto name = PlayerFileNameOf(part);
    if (!name || *name != part) return std::nullopt;
    if (!file.empty()) file += '\\';
    file += part;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (CheckSiteContentType(file).empty()) return std::nullopt;
  return file;
}

std::string CheckSiteContentType(std::string_view file) {
  const std::string_view extension = Extension(file);
  if (extension == ".htm" || extension == ".html") return "text/html";
  if (extension == ".js") return "application/javascript";
  if (extension == ".swf") return "application/x-shockwave-flash";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  return "";
}

}  // namespace check
