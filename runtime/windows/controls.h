#pragma once
// The standard controls a window description names: push buttons, check
// boxes, labels, and the browser control's place.
#include <windows.h>

namespace rt {

struct ControlDescription;

// A visible child of `parent` at the control's rectangle, its caption as its
// window text (what an accessibility client reads), with `id` as its control
// id; null if it cannot be made.
HWND CreateControl(HWND parent, const ControlDescription& control, int id);

// A label: red text drawn over the window's own colour.
bool IsRedTextControl(HWND control);

}  // namespace rt
