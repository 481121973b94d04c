#pragma once
// The texts both platforms give the Flash player's page scripts: the settings
// they start with and the style sheet that tells them of embedded objects.
// Only where the player's files are served from differs.
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The player's entry script, in the bundle's folder.
inline constexpr std::string_view kFlashPlayerScript = "ruffle.js";

// The settings the page scripts start with, for a bundle served at `base`
// (ending in "/") whose on-demand parts are `chunks`, as a JavaScript object
// literal.
std::string FlashScriptSettings(std::string_view base, const std::vector<std::string>& chunks);

// Starts an animation on every shown <embed> and <object>; the page script
// learns of them from its start.
std::string FlashSeenStyleSheet();

}  // namespace rt
