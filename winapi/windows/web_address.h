#pragma once
// Where a redirection points, worked out from the address that answered and
// its Location value (UTF-8). Only http and https addresses are followed,
// and only to a plain host name: any other host form is refused, so a
// Location cannot reach a host other than the one it appears to name.
#include <cstdint>
#include <string>
#include <string_view>

namespace wininet {

struct WebAddress {
  bool secure = false;
  std::string host;  // a plain host name
  std::uint16_t port = 80;
  std::string target = "/";  // path and query, as sent (before percent-encoding)
};

enum class Destination {
  Web,      // an http or https address: followed
  Other,    // no address, or one of another scheme: the redirection is the answer
  Refused,  // an http or https address whose host is not a plain name or whose port is not a port
};

struct NextAddress {
  Destination destination = Destination::Other;
  WebAddress address;
};

NextAddress ResolveLocation(const WebAddress& base, std::string_view location);

// The port a connection to `port` reaches: 0 stands for the scheme's own.
std::uint16_t EffectivePort(std::uint16_t port, bool secure);

}  // namespace wininet
