#include "runtime/windows/web_area.h"

#include "runtime/window_description.h"

namespace rt {
namespace {

constexpr const wchar_t* kPanelClass = L"QingzhuanWebArea";
// What an accessibility client calls the browser control; the page inside has
// its own name, its title.
constexpr const wchar_t* kAccessibleName = L"网页";
constexpr WORD kArrowCursor = 32512;  // IDC_ARROW, in its wide form

bool RegisterPanelClass() {
  static const bool registered = [] {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = &DefWindowProcW;
    panel.hInstance = GetModuleHandleW(nullptr);
    panel.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
    panel.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    panel.lpszClassName = kPanelClass;
    return RegisterClassExW(&panel) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

HWND CreateWebArea(HWND parent, const ControlDescription& control, int id) {
  if (!RegisterPanelClass()) return nullptr;
  const DWORD style = WS_CHILD | WS_VISIBLE | (control.tab_stop ? WS_TABSTOP : 0);
  return CreateWindowExW(0, kPanelClass, kAccessibleName, style, control.left, control.top, control.width, control.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace rt
