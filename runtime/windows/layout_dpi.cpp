/*
 * Reads the screen's DPI and keeps a layout's DPI as a property of the top-level window, where any
 * child finds it through its root.
 */
#include "runtime/windows/layout_dpi.h"

namespace rt {
namespace {

constexpr const wchar_t* kLayoutDpiProperty = L"QingzhuanLayoutDpi";

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kClassicDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kClassicDpi;
}

void SetLayoutDpi(HWND top_level, int dpi) {
  SetPropW(top_level, kLayoutDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
}

int LayoutDpiOf(HWND window) {
  HWND root = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
  // A missing property reads as null and so as 0, which falls through to the system's DPI.
  const auto dpi = root != nullptr ? static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(root, kLayoutDpiProperty))) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

}  // namespace rt
