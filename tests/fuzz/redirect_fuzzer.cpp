// libFuzzer target for where a redirection leads: the Location value
// resolved against the address that answered, and the host rule under it.
// The input's first byte picks the address that answered; the rest is the
// Location value.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "winapi/request_rules.h"
#include "winapi/windows/web_address.h"

namespace {

using wininet::Destination;
using wininet::NextAddress;
using wininet::WebAddress;

const WebAddress kBases[] = {
    {false, "update.example", 80, "/yz/0113.txt"},
    {true, "a-b.example", 8443, "/dir/sub/page?x=1"},
    {false, "h", 1, "/"},
    {true, "x_y.1", 443, "/a?b/c"},
};

bool IsPlainByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool PlainOracle(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!IsPlainByte(c)) return false;
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsLower(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// The Location as the resolver reads it: up to '#', without the blanks
// around it.
std::string_view Reference(std::string_view location) {
  location = location.substr(0, location.find('#'));
  while (!location.empty() && (location.front() == ' ' || location.front() == '\t')) location.remove_prefix(1);
  while (!location.empty() && (location.back() == ' ' || location.back() == '\t')) location.remove_suffix(1);
  return location;
}

bool NamesANetworkAddress(std::string_view reference) {
  return reference.starts_with("//") || StartsLower(reference, "http://") || StartsLower(reference, "https://");
}

// Whether the reference starts with a scheme: a letter, then letters,
// digits, '+', '-' or '.', then ':'.
bool HasSchemeOracle(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const char first = Lower(reference[0]);
  if (first < 'a' || first > 'z') return false;
  for (char c : reference.substr(0, colon)) {
    if (!IsPlainByte(c) && c != '+') return false;
    if (c == '_') return false;
  }
  return true;
}

std::string Formatted(const WebAddress& address) {
  return std::string(address.secure ? "https://" : "http://") + address.host + ":" + std::to_string(address.port) +
         address.target;
}

bool Same(const WebAddress& a, const WebAddress& b) {
  return a.secure == b.secure && a.host == b.host && a.port == b.port && a.target == b.target;
}

void CheckRequestTarget(const std::string& target) {
  const std::string sent = wininet::RequestTargetOf(target);
  FUZZ_CHECK(!sent.empty());
  for (char c : sent) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte != 0x7F);
  }
}

void CheckFollowed(const WebAddress& base, std::string_view reference, const WebAddress& next) {
  FUZZ_CHECK(PlainOracle(next.host));
  FUZZ_CHECK(next.port != 0);
  FUZZ_CHECK(!next.target.empty() && next.target.front() == '/');
  FUZZ_CHECK(next.target.find('#') == std::string::npos);
  if (!NamesANetworkAddress(reference)) {
    // A path or query stays on the host, port and scheme that answered.
    FUZZ_CHECK(next.host == base.host && next.port == base.port && next.secure == base.secure);
  } else if (!reference.starts_with("//")) {
    FUZZ_CHECK(next.secure == StartsLower(reference, "https://"));
  }
  // Written out whole, the address leads to itself from anywhere.
  for (const WebAddress& other : kBases) {
    const NextAddress again = wininet::ResolveLocation(other, Formatted(next));
    FUZZ_CHECK(again.destination == Destination::Web);
    FUZZ_CHECK(Same(again.address, next));
  }
  CheckRequestTarget(next.target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const WebAddress& base = kBases[data[0] % std::size(kBases)];
  const std::string location(reinterpret_cast<const char*>(data + 1), size - 1);

  FUZZ_CHECK(wininet::IsPlainHostName(location) == PlainOracle(location));

  const NextAddress next = wininet::ResolveLocation(base, location);
  const std::string_view reference = Reference(location);
  switch (next.destination) {
    case Destination::Web:
      FUZZ_CHECK(!reference.empty());
      CheckFollowed(base, reference, next.address);
      break;
    case Destination::Refused:
      // Only an address of the web's own schemes, or one of the same scheme,
      // is refused; anything else is no redirection to follow at all.
      FUZZ_CHECK(NamesANetworkAddress(reference));
      break;
    case Destination::Other:
      FUZZ_CHECK(reference.empty() || (HasSchemeOracle(reference) && !NamesANetworkAddress(reference)));
      break;
  }
  return 0;
}
