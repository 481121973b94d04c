#pragma once
// How each kind of control looks under a skin, drawn into a device context
// (the kit's off-screen buffer): the same rules the Linux half's style sheet
// gives GTK, so a skin looks alike on both systems.
#include <windows.h>

#include <string>

#include "kit/windows/skin_look.h"

namespace kit {

struct ControlState {
  bool hot = false, pressed = false, focused = false, disabled = false, checked = false;
  // A message box lays its controls out for its own font: they keep it, so
  // their text still fits. Null: the skin's body font.
  HFONT font = nullptr;
  int dpi = 96;  // the window's layout: the skin's sizes and fonts follow it
};

// The client area's background; `client` is the whole client rectangle in the
// device context's coordinates (a child paints its part of its parent's).
void PaintClientBackground(HDC dc, const RECT& client, const SkinLook& look);
void PaintDialogBackground(HDC dc, const RECT& client, const SkinLook& look);

void PaintPushButton(HDC dc, const RECT& bounds, const SkinLook& look, const ControlState& state,
                     const std::wstring& text);
// Over the parent's background, which the caller has painted.
void PaintCheckBox(HDC dc, const RECT& bounds, const SkinLook& look, const ControlState& state,
                   const std::wstring& text);
// `text_flags` are DrawText's, from the label's own alignment.
void PaintLabelText(HDC dc, const RECT& bounds, HFONT font, const std::wstring& text, COLORREF colour,
                    UINT text_flags);

void FillColour(HDC dc, const RECT& area, COLORREF colour);
// Over what is there, as far as the colour's alpha lets it through.
void BlendColour(HDC dc, const RECT& area, const Colour& colour);

}  // namespace kit
