#pragma once
// The DPI a top-level window's layout was made at, kept on the window itself
// for everything that draws in it (the kit's frame and faces, the web view):
// the system's DPI, or less where the window was fitted to a small screen.
#include <windows.h>

namespace rt {

inline constexpr int kClassicDpi = 96;

// The system's DPI as this process sees it: 96 for a program that has not
// declared itself aware, which the system then stretches as a whole.
int SystemDpi();

void SetLayoutDpi(HWND top_level, int dpi);

// The layout DPI of `window`'s top-level window; the system's when none was set
// (a message box, a window of another program's making).
int LayoutDpiOf(HWND window);

// `pixels` at 96 DPI, at `dpi`, rounded to the nearest pixel.
inline int AtDpi(int pixels, int dpi) { return MulDiv(pixels, dpi, kClassicDpi); }

}  // namespace rt
