#pragma once
// A described layout is in pixels at 96 dots per inch, the classic screen. On
// a denser screen the program (which declares itself aware of the system's
// DPI) scales it, so the window keeps its size for the eye and the system's
// font, drawn at that DPI, still fits its controls.
#include "runtime/window_description.h"
#include "runtime/windows/layout_dpi.h"

namespace rt {

inline constexpr int kLayoutDpi = kClassicDpi;

// Every size and place of the description at `dpi`; the texts as they were.
WindowDescription ScaledLayout(const WindowDescription& description, int dpi);

// The DPI to lay a window of the described outer size out at on a work area
// of the given size: the system's, or the largest below it at which the
// whole window fits, so a dense laptop screen shows every control rather
// than hiding the bottom row under the taskbar. Never below 96: a window
// that does not fit even at its described size keeps that size.
int FittedDpi(int system_dpi, int outer_width, int outer_height, int work_width, int work_height);

// The height (a LOGFONT's lfHeight, of either sign) for the controls of a
// window laid out at `layout_dpi`, from the stock GUI font's height, which is
// at the system's DPI: the stock font's own where the window was not fitted
// down, else smaller in the same proportion as the layout.
int ControlFontHeight(int stock_height, int layout_dpi, int system_dpi);

// How the web view draws a page in a window laid out at `layout_dpi`: its
// pixels at the system's scale, which the window was made for (the engine
// left to follow a monitor's own scale would draw at another size than the
// window's), and zoomed down by as much as the window was fitted down.
struct PageScale {
  double rasterization;
  double zoom;
  bool operator==(const PageScale&) const = default;
};
PageScale PageScaleFor(int system_dpi, int layout_dpi);

}  // namespace rt
