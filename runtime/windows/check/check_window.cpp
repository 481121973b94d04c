#include "runtime/windows/check/check_window.h"

#include <string_view>

#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/wide_text.h"

namespace check {
namespace {

constexpr const wchar_t* kWindowClass = L"QzCheckWindow";
constexpr const wchar_t* kPanelClass = L"QzCheckPanel";
// Room for the demo game's page as the player's window shows it.
constexpr int kPanelWidth = 1046;
constexpr int kPanelHeight = 640;
constexpr int kLineHeight = 28;

int Scaled(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The steps wait in their own loops: they see the flag and end; the
      // window goes with the check.
      Cancel();
      return 0;
    case WM_SIZE: {
      RECT client{};
      GetClientRect(window, &client);
      const HDC screen = GetDC(nullptr);
      const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
      ReleaseDC(nullptr, screen);
      const int line = Scaled(kLineHeight, dpi);
      if (HWND child = GetDlgItem(window, 1)) MoveWindow(child, Scaled(8, dpi), 0, client.right - Scaled(16, dpi), line, TRUE);
      if (HWND child = GetDlgItem(window, 2)) MoveWindow(child, 0, line, client.right, client.bottom - line, TRUE);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool RegisterClasses() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &WindowProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  WNDCLASSW panel_class{};
  panel_class.lpfnWndProc = &DefWindowProcW;
  panel_class.hInstance = GetModuleHandleW(nullptr);
  panel_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  panel_class.lpszClassName = kPanelClass;
  return RegisterClassW(&window_class) != 0 && RegisterClassW(&panel_class) != 0;
}

}  // namespace

CheckWindow::CheckWindow() {
  if (!RegisterClasses()) return;
  const HDC screen = GetDC(nullptr);
  const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  RECT frame{0, 0, Scaled(kPanelWidth, dpi), Scaled(kPanelHeight + kLineHeight, dpi)};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  AdjustWindowRect(&frame, style, FALSE);
  window_ = CreateWindowExW(0, kWindowClass, L"青砖夜航修改器 发布前检查", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return;
  line_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0, 0,
                          0, 0, window_, reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
  panel_ = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, 0, 0, 0, 0,
                           window_, reinterpret_cast<HMENU>(2), GetModuleHandleW(nullptr), nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  if (font_ != nullptr && line_ != nullptr) SendMessageW(line_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  SendMessageW(window_, WM_SIZE, 0, 0);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

CheckWindow::~CheckWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

bool IsCheckWindow(HWND window) {
  wchar_t name[32] = {};
  return window != nullptr && GetClassNameW(window, name, 32) > 0 && std::wstring_view(name) == kWindowClass;
}

void CheckWindow::Progress(const std::string& utf8_line) {
  if (line_ != nullptr) SetWindowTextW(line_, rt::WideFromUtf8(utf8_line).c_str());
}

}  // namespace check
