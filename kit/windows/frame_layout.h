#pragma once
// Where the parts of a dressed top-level window's frame lie, in window
// coordinates (0, 0 is the window's top-left corner): the same places the
// Linux half's title bar gives them, so a player aims at the same pixels.
#include <windows.h>

#include "kit/windows/skin_look.h"

namespace kit {

enum class FramePart { None, Client, Border, Caption, Icon, Close };

struct FrameLayout {
  SIZE size{};    // the whole window
  RECT client{};  // what the window's own painting covers
  RECT title{};   // the title bar, between the borders
  RECT icon{};    // the window-menu button (empty when the window has no icon)
  RECT close{};
};

// The main window's frame is the kit's own: a one-pixel border round a title
// bar of the skin's height, whatever the system's theme makes of a caption;
// both at `dpi`, as the window's fonts are. As insets of the window rectangle.
RECT OwnFrameInsets(const SkinLook& look, int dpi);

// The layout as the window is now (its client area already placed), its
// buttons sized for `dpi`.
FrameLayout LayoutFrame(HWND window, bool with_icon, int dpi);

FramePart PartAt(const FrameLayout& layout, POINT in_window);

}  // namespace kit
