#include "runtime/windows/dpi_scale.h"

#include <windows.h>

namespace rt {

WindowDescription ScaledLayout(const WindowDescription& description, int dpi) {
  WindowDescription scaled = description;
  scaled.outer_width = AtDpi(description.outer_width, dpi);
  scaled.outer_height = AtDpi(description.outer_height, dpi);
  for (ControlDescription& control : scaled.controls) {
    control.left = AtDpi(control.left, dpi);
    control.top = AtDpi(control.top, dpi);
    control.width = AtDpi(control.width, dpi);
    control.height = AtDpi(control.height, dpi);
  }
  return scaled;
}

int FittedDpi(int system_dpi, int outer_width, int outer_height, int work_width, int work_height) {
  // Tries one DPI at a time downwards: 800 x 600 on a work area of 1100 x 800 at 144 gives 128,
  // where the height is exactly 800.
  for (int dpi = system_dpi; dpi > kLayoutDpi; --dpi)
    if (AtDpi(outer_width, dpi) <= work_width && AtDpi(outer_height, dpi) <= work_height) return dpi;
  return system_dpi < kLayoutDpi ? system_dpi : kLayoutDpi;
}

int ControlFontHeight(int stock_height, int layout_dpi, int system_dpi) {
  if (layout_dpi <= 0 || system_dpi <= 0) return stock_height;
  return MulDiv(stock_height, layout_dpi, system_dpi);
}

PageScale PageScaleFor(int system_dpi, int layout_dpi) {
  // At system 144 and layout 120: 1.5 times 0.833 gives 1.25, which is 120 / 96.
  return {static_cast<double>(system_dpi) / kLayoutDpi, static_cast<double>(layout_dpi) / system_dpi};
}

}  // namespace rt
