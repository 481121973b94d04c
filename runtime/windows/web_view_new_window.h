#pragma once
// What becomes of a page's request for a new window. The player's browser
// control and the release check decide it here alike.
#include <optional>
#include <string>

#include "runtime/windows/web_view_sdk.h"

namespace rt {

// Takes the request from the engine, which then opens no window of its own,
// and gives the address the system's browser is to open instead: only when
// the player's click or key asked for the window, and only a web address.
// The engine's own pop-up blocker is off, and an advertisement's script on
// a plain-HTTP page could otherwise open browser windows without end.
std::optional<std::string> TakeNewWindowRequest(ICoreWebView2NewWindowRequestedEventArgs& request);

}  // namespace rt
