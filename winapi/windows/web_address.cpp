/*
 * Works out the next address from a Location value, or why there is none to follow. The value
 * loses its fragment and outer blanks, then is read as an absolute address, as a network path that
 * keeps the base's scheme, or as a path or query on the base's host. The results are new values;
 * the base is left unchanged.
 */
#include "winapi/windows/web_address.h"

#include <cctype>
#include <optional>

#include "winapi/windows/wininet_text.h"

namespace wininet {
namespace {

constexpr std::uint16_t kHttpPort = 80;
constexpr std::uint16_t kHttpsPort = 443;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsSchemeByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

// True when the reference begins with a scheme ("name:") of any kind.
bool HasScheme(std::string_view reference) {
  // A scheme starts with a letter and runs unbroken to a colon, so "/a:b" and "?t=1:2" have none.
  // "localhost:8080/x" does count as having one, and FromAbsolute then reports it as Other.
  if (reference.empty() || !std::isalpha(static_cast<unsigned char>(reference.front()))) return false;
  for (char c : reference) {
    if (c == ':') return true;
    if (!IsSchemeByte(c)) return false;
  }
  return false;
}

// 1 to 65535 in decimal digits only; an empty port is the scheme's own.
std::optional<std::uint16_t> PortOf(std::string_view digits, bool secure) {
  if (digits.empty()) return secure ? kHttpsPort : kHttpPort;
  // Five digits reach at most 99999, so the sum below cannot overflow. "00080" is port 80, but
  // "000080" is refused for its length.
  if (digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::string TargetOf(std::string_view path_and_query) {
  if (path_and_query.empty()) return "/";
  if (path_and_query.front() == '?') return "/" + std::string(path_and_query);
  return std::string(path_and_query);
}

// "//authority/path?query" after the scheme.
NextAddress FromNetworkPath(std::string_view rest, bool secure) {
  // Both callers have checked that `rest` begins with "//".
  rest.remove_prefix(2);
  const std::size_t authority_end = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, authority_end);
  // For "example.com:8080/a?b" this splits off port 8080 and leaves "/a?b" as the target. Without
  // a colon the host is the whole authority. Anything else before the last colon, such as a user
  // name, stays in the host text and is judged with it.
  const std::size_t colon = authority.rfind(':');
  const std::string_view host = authority.substr(0, colon);
  const std::optional<std::uint16_t> port =
      PortOf(colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1), secure);
  if (!IsPlainHostName(host) || !port) return {Destination::Refused, {}};
  const std::string_view path = authority_end == std::string_view::npos ? "" : rest.substr(authority_end);
  return {Destination::Web, WebAddress{secure, std::string(host), *port, TargetOf(path)}};
}

NextAddress FromAbsolute(std::string_view location) {
  for (const auto& [scheme, secure] : {std::pair{std::string_view("http:"), false}, {"https:", true}}) {
    if (!StartsWithIgnoringCase(location, scheme)) continue;
    const std::string_view rest = location.substr(scheme.size());
    // "http:page" names no host, so it is not followed.
    if (!rest.starts_with("//")) return {Destination::Other, {}};
    return FromNetworkPath(rest, secure);
  }
  return {Destination::Other, {}};
}

// A path or query on the host that answered.
NextAddress FromRelative(const WebAddress& base, std::string_view reference) {
  WebAddress next = base;
  // The query is cut first, so a slash inside it cannot be taken for the end of a directory below.
  const std::string_view base_path = std::string_view(base.target).substr(0, base.target.find('?'));
  if (reference.starts_with('/')) {
    next.target = std::string(reference);
  } else if (reference.starts_with('?')) {
    next.target = std::string(base_path) + std::string(reference);
  } else {
    // The reference replaces what follows the last slash: "/a/b?x=1" with "c" gives "/a/c". With
    // no slash, npos + 1 wraps to 0 and the reference stands alone, to be given its slash below.
    next.target = std::string(base_path.substr(0, base_path.rfind('/') + 1)) + std::string(reference);
  }
  if (next.target.empty() || next.target.front() != '/') next.target.insert(0, "/");
  return {Destination::Web, next};
}

}  // namespace

NextAddress ResolveLocation(const WebAddress& base, std::string_view location) {
  location = Trimmed(location.substr(0, location.find('#')));
  if (location.empty()) return {Destination::Other, {}};
  if (HasScheme(location)) return FromAbsolute(location);
  // Tested before the relative forms, since "//host/x" also starts with a slash and would pass as
  // a path on the old host.
  if (location.starts_with("//")) return FromNetworkPath(location, base.secure);
  return FromRelative(base, location);
}

std::uint16_t EffectivePort(std::uint16_t port, bool secure) {
  if (port != 0) return port;
  return secure ? kHttpsPort : kHttpPort;
}

}  // namespace wininet
