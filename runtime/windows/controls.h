#pragma once
// The standard controls a window description names: push buttons, check
// boxes, labels, and the browser control.
#include <windows.h>

#include <string>

namespace rt {

struct ControlDescription;

// A visible child of `parent` at the control's rectangle, its caption as its
// window text (what an accessibility client reads), with `id` as its control
// id; null if it cannot be made, with a text for the player in `failure` when
// there is more to say than that.
HWND CreateControl(HWND parent, const ControlDescription& control, int id, std::string& failure);

// A label: red text drawn over the window's own colour.
bool IsRedTextControl(HWND control);

}  // namespace rt
