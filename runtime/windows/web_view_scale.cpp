#include "runtime/windows/web_view_scale.h"

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/dpi_scale.h"

namespace rt {

void ScaleToWindow(ICoreWebView2Controller& controller, HWND panel, double text_size) {
  const PageScale scale = PageScaleFor(SystemDpi(), LayoutDpiOf(panel));
  const auto controls_scale = ComPtr<ICoreWebView2Controller>::Share(&controller)
                                  .As<ICoreWebView2Controller3>(IID_ICoreWebView2Controller3);
  if (controls_scale) {
    // The program is aware of the system's DPI only: a monitor of another
    // scale must not change the page's while the window keeps its size.
    controls_scale->put_ShouldDetectMonitorScaleChanges(FALSE);
    controls_scale->put_RasterizationScale(scale.rasterization);
  }
  controller.put_ZoomFactor(text_size * scale.zoom);
}

}  // namespace rt
