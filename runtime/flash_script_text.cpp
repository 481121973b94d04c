#include "runtime/flash_script_text.h"

#include "core/json_string.h"

namespace rt {
namespace {

// The player's settings a page may override with its own.
constexpr std::string_view kPlayerDefaults =
    R"({"autoplay": "on", "unmuteOverlay": "hidden", "splashScreen": false, "polyfills": true})";

constexpr std::string_view kBlockedEvent = "qz-flash-blocked";
constexpr std::string_view kSeenAnimation = "qz-flash-seen";

}  // namespace

std::string FlashScriptSettings(std::string_view base, const std::vector<std::string>& chunks) {
  std::string listed;
  for (const std::string& name : chunks) {
    if (!listed.empty()) listed += ", ";
    listed += JsonStringLiteral(name);
  }
  return "{\"base\": " + JsonStringLiteral(base) + ", \"player\": " + JsonStringLiteral(kFlashPlayerScript) +
         ", \"chunks\": [" + listed + "], \"defaults\": " + std::string(kPlayerDefaults) +
         ", \"seenAnimation\": " + JsonStringLiteral(kSeenAnimation) +
         ", \"blockedEvent\": " + JsonStringLiteral(kBlockedEvent) + "}";
}

// The animation changes nothing on screen: it only animates a property of
// its own. A user sheet's !important wins over the page's own rules.
std::string FlashSeenStyleSheet() {
  const std::string name(kSeenAnimation);
  return "embed, object { animation: " + name + " 1ms !important; }\n@keyframes " + name + " { from { --" + name +
         ": 0; } to { --" + name + ": 1; } }\n";
}

}  // namespace rt
