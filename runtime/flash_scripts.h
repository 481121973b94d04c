#pragma once
// The two scripts every page and frame gets: one in the page's own world that
// stands in for the plug-in and loads the player on demand, and one in a world
// of its own that starts the player when the page's security policy refuses it.
#include <string>
#include <string_view>

namespace rt {

class FlashBundle;

// The script world the fallback runs in.
inline constexpr const char* kFlashScriptWorld = "qz-flash";

// The settings both scripts start with, as a JavaScript object literal.
std::string FlashScriptSettings(const FlashBundle& bundle);

std::string FlashPageScript(const FlashBundle& bundle);
std::string FlashIsolatedScript(const FlashBundle& bundle);

// `text` as a JavaScript string literal.
std::string JsStringLiteral(std::string_view text);

}  // namespace rt
