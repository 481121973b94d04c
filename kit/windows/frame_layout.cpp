#include "kit/windows/frame_layout.h"

#include <algorithm>

#include "runtime/windows/layout_dpi.h"

namespace kit {
namespace {

// The Linux title bar's measures: 3 pixels of padding at each end, buttons
// 24 × 22 with a pixel of margin on each side.
constexpr int kBorder = 1;
constexpr int kBarPadding = 3;
constexpr int kButtonMargin = 1;
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 22;

// A message box keeps the system's caption, which may be lower than a scaled
// button: the button then grows no higher than the bar.
RECT ButtonAt(int left, const RECT& title, int dpi) {
  const int width = rt::AtDpi(kButtonWidth, dpi);
  const int bar = static_cast<int>(title.bottom - title.top);
  const int height = std::min(rt::AtDpi(kButtonHeight, dpi), std::max(kButtonHeight, bar));
  const int top = title.top + (title.bottom - title.top - height) / 2;
  return {left, top, left + width, top + height};
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

RECT OwnFrameInsets(const SkinLook& look, int dpi) {
  const int border = rt::AtDpi(kBorder, dpi);
  return {border, border + look.Pixels("title.height", dpi), border, border};
}

FrameLayout LayoutFrame(HWND window, bool with_icon, int dpi) {
  FrameLayout layout;
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -outer.left, -outer.top);
  layout.size = {outer.right - outer.left, outer.bottom - outer.top};
  layout.client = client;
  // The border is as thick at the top as at the sides; the rest above the
  // client area is the title bar.
  const int border = client.left;
  layout.title = {border, border, client.right, client.top};
  const int end_gap = rt::AtDpi(kBarPadding + kButtonMargin, dpi);
  if (with_icon) layout.icon = ButtonAt(layout.title.left + end_gap, layout.title, dpi);
  layout.close = ButtonAt(layout.title.right - end_gap - rt::AtDpi(kButtonWidth, dpi), layout.title, dpi);
  return layout;
}

FramePart PartAt(const FrameLayout& layout, POINT p) {
  if (p.x < 0 || p.y < 0 || p.x >= layout.size.cx || p.y >= layout.size.cy) return FramePart::None;
  if (Inside(layout.client, p)) return FramePart::Client;
  if (Inside(layout.close, p)) return FramePart::Close;
  if (Inside(layout.icon, p)) return FramePart::Icon;
  if (Inside(layout.title, p)) return FramePart::Caption;
  return FramePart::Border;
}

}  // namespace kit
