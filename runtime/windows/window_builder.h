#pragma once
// Turns a window description into an invisible top-level window whose
// controls are created and visible in it.
#include <windows.h>

#include <string>

namespace rt {

struct WindowDescription;

// The window, unowned, centred on the screen, its layout scaled to the
// system's DPI; a window or control that cannot be created is fatal. Null
// when the window was closed from outside before its controls were all made
// (while the web view's engine was awaited).
HWND BuildWindow(const WindowDescription& description);

// Whether `window` is a top-level window built from a description.
bool IsDescribedWindow(HWND window);

// The control's name in its description, for diagnostics; empty for a window
// that is not one of the described controls.
std::wstring ControlName(HWND control);

}  // namespace rt
