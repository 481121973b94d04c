#include "runtime/flash_script_text.h"

#include <cstdio>

namespace rt {
namespace {

// The player's settings a page may override with its own.
constexpr std::string_view kPlayerDefaults =
    R"({"autoplay": "on", "unmuteOverlay": "hidden", "splashScreen": false, "polyfills": true})";

constexpr std::string_view kBlockedEvent = "qz-flash-blocked";
constexpr std::string_view kSeenAnimation = "qz-flash-seen";

}  // namespace

std::string JsStringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      literal += escaped;
    } else {
      literal += c;
    }
  }
  return literal + "\"";
}

std::string FlashScriptSettings(std::string_view base, const std::vector<std::string>& chunks) {
  std::string listed;
  for (const std::string& name : chunks) {
    if (!listed.empty()) listed += ", ";
    listed += JsStringLiteral(name);
  }
  return "{\"base\": " + JsStringLiteral(base) + ", \"player\": " + JsStringLiteral(kFlashPlayerScript) +
         ", \"chunks\": [" + listed + "], \"defaults\": " + std::string(kPlayerDefaults) +
         ", \"seenAnimation\": " + JsStringLiteral(kSeenAnimation) +
         ", \"blockedEvent\": " + JsStringLiteral(kBlockedEvent) + "}";
}

// The animation changes nothing on screen: it only animates a property of
// its own. A user sheet's !important wins over the page's own rules.
std::string FlashSeenStyleSheet() {
  const std::string name(kSeenAnimation);
  return "embed, object { animation: " + name + " 1ms !important; }\n@keyframes " + name + " { from { --" + name +
         ": 0; } to { --" + name + ": 1; } }\n";
}

}  // namespace rt
