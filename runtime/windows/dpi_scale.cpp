#include "runtime/windows/dpi_scale.h"

#include <windows.h>

namespace rt {
namespace {

int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, kLayoutDpi); }

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kLayoutDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

WindowDescription ScaledLayout(const WindowDescription& description, int dpi) {
  WindowDescription scaled = description;
  scaled.outer_width = Scaled(description.outer_width, dpi);
  scaled.outer_height = Scaled(description.outer_height, dpi);
  for (ControlDescription& control : scaled.controls) {
    control.left = Scaled(control.left, dpi);
    control.top = Scaled(control.top, dpi);
    control.width = Scaled(control.width, dpi);
    control.height = Scaled(control.height, dpi);
  }
  return scaled;
}

}  // namespace rt
