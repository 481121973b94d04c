#pragma once
// What every page and frame gets: a script in the page's own world that stands
// in for the plug-in and loads the player on demand, a user style sheet that
// tells it of embedded objects (FlashSeenStyleSheet), and a script in a world
// of its own that starts the player when the page's security policy refuses it.
#include <string>

#include "runtime/flash_script_text.h"

namespace rt {

class FlashBundle;

// The script world the fallback runs in.
inline constexpr const char* kFlashScriptWorld = "qz-flash";

// The settings both scripts start with, as a JavaScript object literal.
std::string FlashScriptSettings(const FlashBundle& bundle);

std::string FlashPageScript(const FlashBundle& bundle);
std::string FlashIsolatedScript(const FlashBundle& bundle);

}  // namespace rt
