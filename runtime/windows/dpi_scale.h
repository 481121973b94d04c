#pragma once
// A described layout is in pixels at 96 dots per inch, the classic screen. On
// a denser screen the program (which declares itself aware of the system's
// DPI) scales it, so the window keeps its size for the eye and the system's
// font, drawn at that DPI, still fits its controls.
#include "runtime/window_description.h"

namespace rt {

inline constexpr int kLayoutDpi = 96;

// The system's DPI as this process sees it: 96 for a program that has not
// declared itself aware, which the system then stretches as a whole.
int SystemDpi();

// Every size and place of the description at `dpi`; the texts as they were.
WindowDescription ScaledLayout(const WindowDescription& description, int dpi);

}  // namespace rt
