// The browser control as a plain panel, linked into a copy of the program in
// place of the web view's: the same program, its web view's own cost on the
// program's side taken out. For the start-up figures only.
#include <windows.h>

#include <string>

#include "runtime/window_description.h"
#include "runtime/windows/web_area.h"

namespace rt {

HWND CreateWebArea(HWND parent, const ControlDescription& control, int id, std::string&) {
  static const bool registered = [] {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = &DefWindowProcW;
    panel.hInstance = GetModuleHandleW(nullptr);
    panel.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    panel.lpszClassName = L"QingzhuanWebArea";
    return RegisterClassExW(&panel) != 0;
  }();
  if (!registered) return nullptr;
  const DWORD style = WS_CHILD | WS_VISIBLE | (control.tab_stop ? WS_TABSTOP : 0);
  return CreateWindowExW(0, L"QingzhuanWebArea", L"网页", style, control.left, control.top, control.width,
                         control.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// A plain panel has no engine to tell of the window's moves.
void TellWebAreasOfMove(HWND) {}

}  // namespace rt
