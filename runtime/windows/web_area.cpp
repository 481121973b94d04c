#include "runtime/windows/web_area.h"

#include <memory>
#include <string_view>

#include "runtime/window_description.h"
#include "runtime/windows/web_view_host.h"
#include "runtime/windows/web_view_loader.h"
#include "runtime/windows/web_view_rules.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

constexpr const wchar_t* kPanelClass = L"QingzhuanWebArea";
// What an accessibility client calls the browser control; the page inside has
// its own name, its title.
constexpr const wchar_t* kAccessibleName = L"网页";
constexpr WORD kArrowCursor = 32512;  // IDC_ARROW, in its wide form
constexpr int kFailureMargin = 16;

using HostHolder = std::shared_ptr<WebViewHost>;

HostHolder* HolderOf(HWND panel) { return reinterpret_cast<HostHolder*>(GetWindowLongPtrW(panel, GWLP_USERDATA)); }

void ForgetHost(HWND panel) {
  std::unique_ptr<HostHolder> holder(HolderOf(panel));
  SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
  if (holder && *holder) (*holder)->Close();
}

// After a failed recovery the engine is gone: the panel says why, where a
// blank area would leave the player guessing.
void PaintFailure(HWND panel, const WebViewHost& host) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(panel, &paint);
  if (dc == nullptr) return;
  const std::wstring text = WideFromUtf8(host.Failure());
  RECT area{};
  GetClientRect(panel, &area);
  InflateRect(&area, -kFailureMargin, -kFailureMargin);
  const HGDIOBJ font_before = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, font_before);
  EndPaint(panel, &paint);
}

bool ShowsFailure(const HostHolder* holder) { return holder != nullptr && *holder && !(*holder)->Failure().empty(); }

// No exception leaves a window procedure.
LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  HostHolder* holder = HolderOf(panel);
  switch (message) {
    case WM_PAINT:
      if (!ShowsFailure(holder)) break;
      try {
        PaintFailure(panel, **holder);
      } catch (...) {
        ValidateRect(panel, nullptr);  // out of memory for the text: left blank, not painted again and again
      }
      return 0;
    case WM_SIZE:
      if (holder != nullptr) (*holder)->Resize(RECT{0, 0, LOWORD(lparam), HIWORD(lparam)});
      break;
    case WM_SETFOCUS:
      // Tab or a click on the control: the page takes the keys.
      if (holder != nullptr) (*holder)->TakeFocus();
      return 0;
    case WM_NCDESTROY:
      ForgetHost(panel);
      break;
  }
  return DefWindowProcW(panel, message, wparam, lparam);
}

bool RegisterPanelClass() {
  static const bool registered = [] {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = &PanelProcedure;
    panel.hInstance = GetModuleHandleW(nullptr);
    panel.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
    panel.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    panel.lpszClassName = kPanelClass;
    return RegisterClassExW(&panel) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

HWND CreatePanel(HWND parent, const ControlDescription& control, int id) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (control.tab_stop ? WS_TABSTOP : 0);
  return CreateWindowExW(0, kPanelClass, kAccessibleName, style, control.left, control.top, control.width,
                         control.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

bool StillWaiting(HWND panel, const WebViewHost& host) {
  return !host.Ready() && host.Failure().empty() && IsWindow(panel);
}

// The engine answers through messages to this thread: they are dispatched
// until it has, or until the bound. The window is invisible, and none of the
// program's handlers runs meanwhile. A quit that arrives is left for the
// message loop, and the engine's answer is not waited for any longer; nor is
// it once the window is gone (closed from outside, as a polite end of the
// task does).
bool WaitForEngine(HWND panel, const WebViewHost& host) {
  const ULONGLONG deadline = GetTickCount64() + kEngineAnswerBoundMs;
  while (StillWaiting(panel, host)) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (StillWaiting(panel, host) && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return true;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

std::string StartEngine(HWND panel, const ControlDescription& control) {
  std::string failure;
  const CreateEnvironmentFunction create = LoadWebViewLoader(failure);
  if (create == nullptr) return failure;
  auto holder = std::make_unique<HostHolder>(std::make_shared<WebViewHost>(panel, WideFromCp936(control.text)));
  const HostHolder host = *holder;
  SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(holder.release()));
  if (!host->Start(create)) return host->Failure();
  if (!WaitForEngine(panel, *host)) return EngineSilentMessage();
  return host->Failure();
}

BOOL CALLBACK TellPanelOfMove(HWND child, LPARAM) {
  wchar_t name[32] = {};
  if (GetClassNameW(child, name, 32) == 0 || std::wstring_view(name) != kPanelClass) return TRUE;
  if (HostHolder* holder = HolderOf(child); holder != nullptr && *holder) (*holder)->ParentMoved();
  return TRUE;
}

}  // namespace

void TellWebAreasOfMove(HWND window) { EnumChildWindows(window, &TellPanelOfMove, 0); }

HWND CreateWebArea(HWND parent, const ControlDescription& control, int id, std::string& failure) {
  if (!RegisterPanelClass()) return nullptr;
  HWND panel = CreatePanel(parent, control, id);
  if (panel == nullptr) return nullptr;
  failure = StartEngine(panel, control);
  if (!IsWindow(panel)) return nullptr;  // closed while the engine was awaited
  if (failure.empty()) return panel;
  DestroyWindow(panel);
  return nullptr;
}

}  // namespace rt
