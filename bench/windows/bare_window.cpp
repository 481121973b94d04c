// The floor for the Windows program's start: a plain Win32 window of the same
// size and frame, with the same nine controls at the same places and the
// default GUI font, shown at once. No skin, no update check, no resources.
#include <windows.h>

namespace {

constexpr const wchar_t* kWindowClass = L"BareBenchWindow";
// The panel has a class of its own because the main window's procedure ends the program on
// WM_DESTROY, which a child must not do.
constexpr const wchar_t* kPanelClass = L"BareBenchPanel";
constexpr const wchar_t* kTitle = L"bare-win32-window";
// The outer size includes caption and border, so the client area that holds the controls is
// smaller.
constexpr int kOuterWidth = 1046;
constexpr int kOuterHeight = 700;

// One child window. The style leaves out WS_CHILD and WS_VISIBLE, which AddControls adds to each,
// and the position is in client coordinates of the main window.
struct Control {
  const wchar_t* window_class;
  DWORD style;
  const wchar_t* text;
  int left, top, width, height;
};

// Top to bottom in the program's order; the panel stands where its web view goes.
constexpr Control kControls[] = {
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, L"辅助承诺：永久免费，无毒,无后门程序", 736, 640, 264, 24},
    {L"BUTTON", BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | WS_TABSTOP, L"优化缓存", 528, 640, 96, 24},
    {L"BUTTON", BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | WS_TABSTOP, L"完爆 BOSS", 424, 640, 80, 24},
    {L"BUTTON", BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | WS_TABSTOP, L"修改装备", 336, 640, 80, 24},
    {L"BUTTON", BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | WS_TABSTOP, L"修改金钱9999", 240, 640, 96, 24},
    {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP, L"线程优化", 152, 640, 72, 24},
    {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP, L"清理白屏", 80, 640, 72, 24},
    {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP, L"刷新网页", 8, 640, 72, 24},
    {kPanelClass, WS_TABSTOP, L"", 0, 0, 1064, 632},
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_QUIT makes GetMessageW return 0 and so ends the loop in WinMain; without it the process
  // would run on with no window.
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Must succeed for a class before a window of that class is created.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // The system owns this brush, so nothing here deletes it.
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = name;
  return RegisterClassExW(&window_class) != 0;
}

// Centres the window on the primary screen: at 1920 x 1080, left is (1920 - 1046) / 2 = 437 and
// top is (1080 - 700) / 2 = 190. WS_VISIBLE is left out, so the window stays hidden until WinMain
// shows it with its controls in place.
HWND CreateMainWindow() {
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
  return CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, kTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, left, top,
                         kOuterWidth, kOuterHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

bool AddControls(HWND window) {
  // A stock font needs no clean-up and can be shared by all the controls.
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  int id = 1000;
  for (const Control& control : kControls) {
    // For a child window the menu parameter carries the control's id, here 1000 to 1008 in table
    // order.
    HWND child = CreateWindowExW(0, control.window_class, control.text, WS_CHILD | WS_VISIBLE | control.style,
                                 control.left, control.top, control.width, control.height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), GetModuleHandleW(nullptr),
                                 nullptr);
    if (child == nullptr) return false;
    SendMessageW(child, WM_SETFONT, font, FALSE);
    // Sending each new control to the bottom leaves the first table entry topmost and the panel
    // lowest.
    SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The panel class needs no behaviour, so the default procedure serves it directly.
  if (!RegisterWindowClass(kWindowClass, &WindowProcedure) || !RegisterWindowClass(kPanelClass, &DefWindowProcW)) return 1;
  HWND window = CreateMainWindow();
  if (window == nullptr) return 1;
  if (!AddControls(window)) return 1;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG message;
  // GetMessageW returns -1 on an error, so the test is for more than 0; a plain truth test would
  // go on with an unfilled message.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
