#pragma once
// The keyboard focus going into the browser control's page and out of it
// again, as Tab moves it between the window's controls. The player's browser
// control and the release check hand it on here alike.
#include <windows.h>

#include "runtime/windows/web_view_sdk.h"

namespace rt {

// The control has just taken the focus: the page takes it on, at its first
// element after Tab, at its last after Shift+Tab, where it was otherwise (a
// click, the program). Returns the reason the engine was given.
COREWEBVIEW2_MOVE_FOCUS_REASON PassFocusIntoPage(ICoreWebView2Controller& controller);

// The engine asks to let the focus go: Tab past the page's last element
// (Shift+Tab before its first) goes on to the window's next (previous) tab
// stop after `control`, as from any other control, and the request is
// marked handled; true then. The page keeps the focus, going round, when
// `control` is the window's only tab stop; a move of the program's own is
// left to the engine.
bool PassFocusOutOfPage(HWND control, ICoreWebView2MoveFocusRequestedEventArgs& request);

}  // namespace rt
