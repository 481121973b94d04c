#include "runtime/linux/flash_scripts.h"

#include <cstdio>

#include "core/byte_array.h"
#include "runtime/linux/flash_bundle.h"
#include "runtime/linux/flash_scheme.h"

extern const unsigned char FlashPageScriptSource[];
extern const unsigned char FlashIsolatedScriptSource[];

namespace rt {
namespace {

// The player's settings a page may override with its own.
constexpr std::string_view kPlayerDefaults =
    R"({"autoplay": "on", "unmuteOverlay": "hidden", "splashScreen": false, "polyfills": true})";

constexpr std::string_view kBlockedEvent = "qz-flash-blocked";
constexpr std::string_view kSeenAnimation = "qz-flash-seen";

std::string Text(const unsigned char* byte_array) {
  const auto payload = ByteArrayPayload(byte_array);
  return std::string(payload.begin(), payload.end());
}

// A script file holds one function expression; it is called with the settings.
std::string Invoked(const unsigned char* function_source, const FlashBundle& bundle) {
  return Text(function_source) + "(" + FlashScriptSettings(bundle) + ");\n";
}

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

std::string FlashScriptSettings(const FlashBundle& bundle) {
  std::string chunks;
  for (const std::string& name : bundle.ChunkNames()) {
    if (!chunks.empty()) chunks += ", ";
    chunks += JsStringLiteral(name);
  }
  return "{\"base\": " + JsStringLiteral(kFlashBundleAddress) +
         ", \"player\": " + JsStringLiteral(FlashBundle::kPlayerScript) + ", \"chunks\": [" + chunks +
         "], \"defaults\": " + std::string(kPlayerDefaults) + ", \"seenAnimation\": " + JsStringLiteral(kSeenAnimation) +
         ", \"blockedEvent\": " + JsStringLiteral(kBlockedEvent) + "}";
}

// The animation changes nothing on screen: it only animates a property of
// its own. A user sheet's !important wins over the page's own rules.
std::string FlashSeenStyleSheet() {
  const std::string name(kSeenAnimation);
  return "embed, object { animation: " + name + " 1ms !important; }\n@keyframes " + name + " { from { --" + name +
         ": 0; } to { --" + name + ": 1; } }\n";
}

std::string FlashPageScript(const FlashBundle& bundle) { return Invoked(FlashPageScriptSource, bundle); }

std::string FlashIsolatedScript(const FlashBundle& bundle) { return Invoked(FlashIsolatedScriptSource, bundle); }

}  // namespace rt
