/*
 * Draws a window's frame in layers: background, border, title bar colour and picture, title text,
 * then the two buttons. PaintFrame is the way in; it takes every position from the FrameLayout and
 * the button looks from the FrameState, and keeps nothing between calls. The order matters, as
 * each layer paints over the one before. The background covers the client area too, so a caller
 * drawing straight to a window has to clip that part out.
 */
#include "kit/windows/frame_painter.h"

#include <cstdint>

#include "kit/windows/control_faces.h"
#include "kit/windows/image_drawing.h"
#include "runtime/windows/layout_dpi.h"

namespace kit {
namespace {

// Measured at 96 DPI, like the cross below; both are scaled where they are drawn.
constexpr int kIconSize = 16;
constexpr int kCrossSize = 8;  // the close glyph, as wide as the Linux one is drawn

// Weighs two channels by alpha, with 127 added so the division rounds to nearest: 200 over 100 at
// alpha 128 gives 38427 / 255 = 150. The sums run in int, so the 8-bit operands cannot overflow.
std::uint8_t Over(std::uint8_t top, std::uint8_t under, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((top * alpha + under * (255 - alpha) + 127) / 255);
}

COLORREF Mixed(const Colour& top, COLORREF under) {
  return RGB(Over(top.red, GetRValue(under), top.alpha), Over(top.green, GetGValue(under), top.alpha),
             Over(top.blue, GetBValue(under), top.alpha));
}

// The four strips lie inside `r`. They overlap at the corners, which does no harm with a solid
// colour.
void Outline(HDC dc, const RECT& r, COLORREF colour, int width) {
  FillColour(dc, {r.left, r.top, r.right, r.top + width}, colour);
  FillColour(dc, {r.left, r.bottom - width, r.right, r.bottom}, colour);
  FillColour(dc, {r.left, r.top, r.left + width, r.bottom}, colour);
  FillColour(dc, {r.right - width, r.top, r.right, r.bottom}, colour);
}

// An opaque colour gets the skin's rounded corners; a see-through one is
// blended over the bar as a plain rectangle.
void ButtonBackground(HDC dc, const RECT& r, const Colour& colour, int radius) {
  if (colour.alpha != 255) return BlendColour(dc, r, colour);
  const COLORREF solid = RGB(colour.red, colour.green, colour.blue);
  BrushHandle brush(CreateSolidBrush(solid));
  // RoundRect also draws an outline with the current pen; in the fill's own colour it merges with
  // the face.
  PenHandle pen(CreatePen(PS_SOLID, 1, solid));
  Selected with_brush(dc, brush.get());
  Selected with_pen(dc, pen.get());
  RoundRect(dc, r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius);
}

// A held button shows its pressed look. Hover shows only while nothing is held, so the icon button
// does not light up when the pointer crosses it with the close button down. In the normal state
// nothing is painted and the bar shows through.
void StateBackground(HDC dc, const RECT& r, const SkinLook& look, const FrameState& state, FramePart part,
                     int dpi) {
  const bool close = part == FramePart::Close;
  const int radius = look.Pixels("titlebutton.radius", dpi);
  if (state.pressed == part)
    ButtonBackground(dc, r, look.Rgba(close ? "close.pressed" : "titlebutton.pressed"), radius);
  else if (state.hot == part && state.pressed == FramePart::None)
    ButtonBackground(dc, r, look.Rgba(close ? "close.hover" : "titlebutton.hover"), radius);
}

// Two strokes two pixels thick (at 96 DPI), corner to corner.
void Cross(HDC dc, const RECT& button, COLORREF colour, int dpi) {
  const int size = rt::AtDpi(kCrossSize, dpi), stroke = rt::AtDpi(2, dpi);
  const int left = button.left + (button.right - button.left - size) / 2;
  const int top = button.top + (button.bottom - button.top - size) / 2;
  BrushHandle brush(CreateSolidBrush(colour));
  // Each stroke is a row of small squares, one step right and down (or left and down) at a time.
  // With size 8 and stroke 2, i runs from 0 to 6, and the last square ends exactly at the glyph's
  // edge.
  for (int i = 0; i + stroke <= size; ++i) {
    const RECT falling{left + i, top + i, left + i + stroke, top + i + stroke};
    const RECT rising{left + size - stroke - i, top + i, left + size - i, top + i + stroke};
    FillRect(dc, &falling, brush.get());
    FillRect(dc, &rising, brush.get());
  }
}

void TitleText(HDC dc, const RECT& title, const SkinLook& look, const std::wstring& text, int dpi) {
  Selected font(dc, look.TitleFont(dpi));
  SetBkMode(dc, TRANSPARENT);
  // A title is not a label: DT_NOPREFIX keeps its ampersands visible, and one too long for the bar
  // ends in dots.
  const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  const Colour shadow = look.Rgba("title.shadow");
  if (shadow.alpha != 0) {
    RECT below = title;
    OffsetRect(&below, 0, rt::AtDpi(1, dpi));
    // SetTextColor knows no alpha, so the shadow is mixed with the bar's colour beforehand. It is
    // drawn first, one scaled pixel lower, and the title then covers most of it.
    SetTextColor(dc, Mixed(shadow, look.Colour("title.bg")));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &below, flags);
  }
  RECT area = title;
  SetTextColor(dc, look.Colour("title.fg"));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags);
}

void TitleBar(HDC dc, const FrameLayout& layout, const SkinLook& look, const FrameState& state,
              const FrameContent& content) {
  FillColour(dc, layout.title, look.Colour("title.bg"));
  if (const DecodedImage* picture = look.Image("title")) DrawSmoothlyStretched(dc, layout.title, *picture);
  const int dpi = content.dpi;
  TitleText(dc, layout.title, look, content.title, dpi);
  // Both are needed: an icon to draw and a place for it, which LayoutFrame leaves empty for a
  // window without one.
  if (content.icon != nullptr && !IsRectEmpty(&layout.icon)) {
    StateBackground(dc, layout.icon, look, state, FramePart::Icon, dpi);
    const int size = rt::AtDpi(kIconSize, dpi);
    DrawIconEx(dc, layout.icon.left + (layout.icon.right - layout.icon.left - size) / 2,
               layout.icon.top + (layout.icon.bottom - layout.icon.top - size) / 2, content.icon, size, size, 0,
               nullptr, DI_NORMAL);
  }
  StateBackground(dc, layout.close, look, state, FramePart::Close, dpi);
  // The same test that gives the close button a background in StateBackground; keep the two in
  // step, or the cross changes colour without its background.
  const bool lit = state.pressed == FramePart::Close || (state.hot == FramePart::Close && state.pressed == FramePart::None);
  Cross(dc, layout.close, look.Colour(lit ? "close.fg" : "titlebutton.fg"), dpi);
}

}  // namespace

void PaintFrame(HDC dc, const FrameLayout& layout, const SkinLook& look, const FrameState& state,
                const FrameContent& content) {
  const RECT whole{0, 0, layout.size.cx, layout.size.cy};
  FillColour(dc, whole, look.Colour(content.dialog ? "dialog.bg" : "window.bg"));
  // This width has to match the border OwnFrameInsets reserves, one pixel at 96 DPI, or the
  // outline and the title bar no longer meet.
  Outline(dc, whole, look.Colour("frame.border"), rt::AtDpi(1, content.dpi));
  TitleBar(dc, layout, look, state, content);
}

}  // namespace kit
