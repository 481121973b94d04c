#pragma once
// The kit's frame and title bar, drawn into a device context in window
// coordinates: the skin's title picture and colours, the title in its title
// font, the window-menu button with the program's icon, and the close button
// in its normal, pointed-at and pressed looks, as the Linux half's style
// sheet dresses its title bar.
#include <windows.h>

#include <string>

#include "kit/windows/frame_layout.h"
#include "kit/windows/skin_look.h"

namespace kit {

struct FrameState {
  FramePart hot = FramePart::None;      // the button the pointer is over
  FramePart pressed = FramePart::None;  // the button held down, while the pointer is on it
};

struct FrameContent {
  std::wstring title;
  HICON icon = nullptr;  // not drawn when null
  bool dialog = false;   // a message box: the dialog colours round its client area
  int dpi = 96;          // what the window was laid out for: every size of the frame follows it
};

void PaintFrame(HDC dc, const FrameLayout& layout, const SkinLook& look, const FrameState& state,
                const FrameContent& content);

}  // namespace kit
