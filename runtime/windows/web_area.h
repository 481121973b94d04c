#pragma once
// The browser control's place in the window. For now an empty panel of the
// window's own colour; the web view takes its place behind this same call.
#include <windows.h>

namespace rt {

struct ControlDescription;

// A child of `parent` at the control's rectangle, visible, a tab stop if the
// description says so, with `id` as its control id; null if it cannot be made.
// Whatever it holds is released when the child is destroyed with its window.
HWND CreateWebArea(HWND parent, const ControlDescription& control, int id);

}  // namespace rt
