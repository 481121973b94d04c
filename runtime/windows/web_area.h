#pragma once
// The browser control: a panel at the control's place, holding the system's
// web view (WebView2), which opens the start address while it is created.
#include <windows.h>

#include <string>

namespace rt {

struct ControlDescription;

// A child of `parent` at the control's rectangle, visible, a tab stop if the
// description says so, with `id` as its control id, and the engine in it,
// already loading the control's start address. Returns only once the engine
// has answered, or after a bound: null then, with the player's text in
// `failure`. Whatever it holds is released when the child is destroyed.
HWND CreateWebArea(HWND parent, const ControlDescription& control, int id, std::string& failure);

// Tells the engine in each browser control of `window` that the window has
// moved or its frame changed.
void TellWebAreasOfMove(HWND window);

// How long the engine may take to answer before its silence counts as a
// failure: a start on a slow machine takes seconds, never this long.
inline constexpr unsigned kEngineAnswerBoundMs = 30000;

}  // namespace rt
