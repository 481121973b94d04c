#include "kit/windows/frame_layout.h"

namespace kit {
namespace {

// The Linux title bar's measures: 3 pixels of padding at each end, buttons
// 24 × 22 with a pixel of margin on each side.
constexpr int kBarPadding = 3;
constexpr int kButtonMargin = 1;
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 22;

RECT ButtonAt(int left, const RECT& title) {
  const int top = title.top + (title.bottom - title.top - kButtonHeight) / 2;
  return {left, top, left + kButtonWidth, top + kButtonHeight};
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

RECT OwnFrameInsets(const SkinLook& look) { return {1, 1 + look.Metric("title.height"), 1, 1}; }

FrameLayout LayoutFrame(HWND window, bool with_icon) {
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
  if (with_icon) layout.icon = ButtonAt(layout.title.left + kBarPadding + kButtonMargin, layout.title);
  layout.close = ButtonAt(layout.title.right - kBarPadding - kButtonMargin - kButtonWidth, layout.title);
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
