#pragma once
// The page drawn at the scale of the window it sits in.
#include "runtime/windows/web_view_sdk.h"

namespace rt {

// `text_size` is the zoom a page has in a window at its full scale; an
// engine too old to be told its scale keeps its own and only zooms.
void ScaleToWindow(ICoreWebView2Controller& controller, HWND panel, double text_size);

}  // namespace rt
