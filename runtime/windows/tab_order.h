#pragma once
// The keyboard focus moving between a window's controls as Tab moves it,
// for a control that takes the focus into a part of its own (the browser
// control's page) and gives it back.
#include <windows.h>

namespace rt {

enum class FocusArrival { Tab, ShiftTab, Other };

// How the focus is coming to a control, asked while it takes the focus:
// by Tab, by Shift+Tab, or otherwise (a click, the program).
FocusArrival HowFocusArrives();

// Puts the focus on the tab stop after `control` (before it, if `backwards`)
// in its window's order, going round at the ends, as Tab and Shift+Tab do.
// False, and the focus left where it is, if `control` is the only one.
bool FocusNextTabStop(HWND control, bool backwards);

// Tab, Shift+Tab and Esc acting on the window `message` is for, wherever in
// it the focus is, when `has_tab_order` says that window has one: true if
// the message was taken for that, and is not to be dispatched again.
bool TakenByTabOrder(MSG& message, bool (*has_tab_order)(HWND window));

}  // namespace rt
