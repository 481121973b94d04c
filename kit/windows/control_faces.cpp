/*
 * Draws buttons, check boxes, labels and client backgrounds with GDI from the colours, measures
 * and pictures of a SkinLook. A button or check box first looks for the picture that fits its
 * state, and falls back to a face drawn from plain colours when the skin has none. Text goes on
 * after the face and the focus outline last, because each layer covers what lies under it. Nothing
 * is remembered between calls: look, state and DPI all come in as arguments, so the same input
 * gives the same drawing.
 */
#include "kit/windows/control_faces.h"

#include <algorithm>
#include <cstdint>

#include "kit/windows/image_drawing.h"
#include "runtime/windows/layout_dpi.h"

namespace kit {
namespace {

// Sets every second pixel along each edge; right and bottom are exclusive in a RECT, hence the -
// 1. Edges from 0 to 5 get dots at 0, 2 and 4. A rectangle under two pixels wide or high is
// skipped, which also covers one turned inside out by the inset in PaintPushButton.
void DottedOutline(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  for (int x = r.left; x < r.right; x += 2) {
    SetPixelV(dc, x, r.top, colour);
    SetPixelV(dc, x, r.bottom - 1, colour);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixelV(dc, r.left, y, colour);
    SetPixelV(dc, r.right - 1, y, colour);
  }
}

void Text(HDC dc, RECT area, HFONT font, COLORREF colour, const std::wstring& text, UINT flags) {
  Selected selected(dc, font);
  // Without this GDI fills a box of background colour behind the letters, over the face already
  // painted.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags);
}

void PlainButtonFace(HDC dc, const RECT& bounds, const SkinLook& look, int dpi) {
  BrushHandle fill(CreateSolidBrush(look.Colour("button.bg")));
  PenHandle edge(CreatePen(PS_SOLID, rt::AtDpi(1, dpi), look.Colour("button.border")));
  Selected with_brush(dc, fill.get());
  Selected with_pen(dc, edge.get());
  // RoundRect takes the width and height of the corner ellipse, not its radius: a radius of 3 is
  // passed as 6.
  const int round = 2 * look.Pixels("button.radius", dpi);
  RoundRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom, round, round);
}

// The face picture for a state, in the style sheet's order of precedence.
const DecodedImage* ButtonFace(const SkinLook& look, const ControlState& state) {
  // Pressed beats hot, and hot beats focused. `disabled` has no picture here; it shows in the text
  // colour alone.
  if (state.pressed || state.checked) return look.ImageOr("button.pressed", "button");
  if (state.hot) return look.ImageOr("button.hover", "button");
  if (state.focused) return look.ImageOr("button.focus", "button");
  return look.Image("button");
}

COLORREF ButtonTextColour(const SkinLook& look, const ControlState& state) {
  // Checked first, unlike in ButtonFace, so a disabled button stays grey even while pressed or
  // hot.
  if (state.disabled) return GetSysColor(COLOR_GRAYTEXT);
  if (state.pressed || state.checked) return look.Colour("button.fg-pressed");
  if (state.hot) return look.Colour("button.fg-hover");
  return look.Colour("button.fg");
}

const DecodedImage* CheckPicture(const SkinLook& look, const ControlState& state) {
  // Three steps down: checked-hover, then checked, then the base picture. ImageOr takes a single
  // fallback, so the second step is chosen by hand.
  if (state.checked && state.hot)
    return look.ImageOr("check.checked-hover", look.Image("check.checked") ? "check.checked" : "check");
  if (state.checked) return look.ImageOr("check.checked", "check");
  if (state.hot) return look.ImageOr("check.hover", "check");
  return look.Image("check");
}

void PlainCheckMark(HDC dc, const RECT& box, const SkinLook& look, bool checked, int dpi) {
  PlainButtonFace(dc, box, look, dpi);
  if (!checked) return;
  PenHandle tick(CreatePen(PS_SOLID, rt::AtDpi(2, dpi), look.Colour("check.fg")));
  Selected with_pen(dc, tick.get());
  const int w = box.right - box.left, h = box.bottom - box.top;
  // The tick is placed in fractions of the box: in a 12 × 12 box at 0, 0 it runs from (3, 6) to
  // (4, 9) and up to (10, 3).
  MoveToEx(dc, box.left + w / 4, box.top + h / 2, nullptr);
  LineTo(dc, box.left + w * 2 / 5, box.bottom - h / 4);
  LineTo(dc, box.right - w / 5, box.top + h / 4);
}

void PaintBackgroundPicture(HDC dc, const RECT& client, const DecodedImage& image, int mode) {
  // Mode 1 tiles and mode 2 lies along the bottom; any other value, 0 included, stretches.
  if (mode == 1) return DrawTiled(dc, client, image);
  if (mode == 2) return DrawAlongBottom(dc, client, image);
  DrawStretched(dc, client, image);
}

}  // namespace

void FillColour(HDC dc, const RECT& area, COLORREF colour) {
  BrushHandle brush(CreateSolidBrush(colour));
  FillRect(dc, &area, brush.get());
}

void BlendColour(HDC dc, const RECT& area, const Colour& colour) {
  // The ends of the range need no blending: 255 is a plain fill and 0 leaves the area untouched.
  if (colour.alpha == 255) return FillColour(dc, area, RGB(colour.red, colour.green, colour.blue));
  if (colour.alpha == 0) return;
  void* bits = nullptr;
  BITMAPINFO info{};
  // A single 32-bit pixel is enough, since AlphaBlend stretches it over the whole area.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  BitmapHandle pixel(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!pixel) return;
  // AC_SRC_ALPHA expects colour channels already multiplied by alpha: a channel of 200 at alpha
  // 128 becomes 200 * 128 / 255 = 100. The bytes are packed with blue lowest and alpha highest, as
  // the bitmap stores them.
  const auto premultiplied = [&](std::uint8_t channel) { return static_cast<std::uint32_t>(channel * colour.alpha / 255); };
  *static_cast<std::uint32_t*>(bits) = premultiplied(colour.blue) | premultiplied(colour.green) << 8 |
                                       premultiplied(colour.red) << 16 | std::uint32_t{colour.alpha} << 24;
  MemoryDc source(dc, pixel.get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.get(), 0, 0, 1, 1, blend);
}

void PaintClientBackground(HDC dc, const RECT& client, const SkinLook& look) {
  // The colour goes down first, so it shows wherever the picture does not cover the area.
  FillColour(dc, client, look.Colour("window.bg"));
  if (const DecodedImage* image = look.Image("client"))
    PaintBackgroundPicture(dc, client, *image, look.Metric("client.mode"));
}

void PaintDialogBackground(HDC dc, const RECT& client, const SkinLook& look) {
  FillColour(dc, client, look.Colour("dialog.bg"));
  // A dialog knows two ways, tiled for 1 and stretched for the rest; a value of 2 does not mean
  // the bottom here.
  if (const DecodedImage* image = look.Image("dialog"))
    PaintBackgroundPicture(dc, client, *image, look.Metric("dialog.tile") == 1 ? 1 : 0);
}

void PaintPushButton(HDC dc, const RECT& bounds, const SkinLook& look, const ControlState& state,
                     const std::wstring& text) {
  // The slice is needed both as the skin states it and scaled to the window's DPI; both go to
  // DrawNineSlice.
  const int slice = look.Metric("button.slice");
  const int scaled_slice = look.Pixels("button.slice", state.dpi);
  if (const DecodedImage* face = ButtonFace(look, state))
    DrawNineSlice(dc, bounds, *face, slice, scaled_slice);
  else
    PlainButtonFace(dc, bounds, look, state.dpi);
  RECT inside = bounds;
  InflateRect(&inside, -rt::AtDpi(1, state.dpi), 0);
  // DT_NOPREFIX is not set, so an ampersand marks the access key: "&OK" is drawn as OK with the O
  // underlined.
  Text(dc, inside, state.font != nullptr ? state.font : look.BodyFont(state.dpi), ButtonTextColour(look, state), text,
       DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (!state.focused) return;
  RECT outline = bounds;
  // With a picture the outline sits one scaled pixel inside the sliced edge; a plain face uses
  // three pixels instead. The base picture decides this, whichever state's picture was drawn.
  const int inset = look.Image("button") ? scaled_slice + rt::AtDpi(1, state.dpi) : rt::AtDpi(3, state.dpi);
  InflateRect(&outline, -inset, -inset);
  DottedOutline(dc, outline, look.Colour("focus"));
}

void PaintCheckBox(HDC dc, const RECT& bounds, const SkinLook& look, const ControlState& state,
                   const std::wstring& text) {
  const int size = look.Pixels("check.size", state.dpi);
  // For a picture the box takes the control's full height, and DrawCentred places the mark in it.
  RECT box{bounds.left, bounds.top, bounds.left + size, bounds.bottom};
  if (const DecodedImage* picture = CheckPicture(look, state)) {
    DrawCentred(dc, box, *picture, size);
  } else {
    // The plain mark fills its box, so the box itself must be made square and centred: a size of
    // 13 in a height of 20 starts 3 pixels down.
    box.top = bounds.top + (bounds.bottom - bounds.top - size) / 2;
    box.bottom = box.top + size;
    PlainCheckMark(dc, box, look, state.checked, state.dpi);
  }
  // The mark and the gap after it take 16 pixels at 96 DPI, as on Linux: a
  // larger mark narrows the gap.
  const int gap = rt::AtDpi(std::clamp(16 - look.Metric("check.size"), 1, 3), state.dpi);
  // At 96 DPI a mark of 13 gets a gap of 3 and one of 14 a gap of 2, so the label starts at 16
  // both times. From 15 up the gap stays at 1 and a larger mark pushes the label right.
  RECT label{box.right + gap, bounds.top, bounds.right, bounds.bottom};
  const COLORREF colour = state.disabled ? GetSysColor(COLOR_GRAYTEXT) : look.Colour("check.fg");
  Text(dc, label, state.font != nullptr ? state.font : look.BodyFont(state.dpi), colour, text,
       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (state.focused) DottedOutline(dc, bounds, look.Colour("focus"));
}

void PaintLabelText(HDC dc, const RECT& bounds, HFONT font, const std::wstring& text, COLORREF colour,
                    UINT text_flags) {
  Text(dc, bounds, font, colour, text, text_flags);
}

}  // namespace kit
