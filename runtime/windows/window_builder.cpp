#include "runtime/windows/window_builder.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>

#include "runtime/runtime.h"
#include "runtime/start_position.h"
#include "runtime/window_description.h"
#include "runtime/windows/controls.h"
#include "runtime/windows/dpi_scale.h"
#include "runtime/windows/error_texts.h"
#include "runtime/windows/open_windows.h"
#include "runtime/windows/out_of_memory.h"
#include "runtime/windows/web_area.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

constexpr const wchar_t* kWindowClass = L"QingzhuanWindow";
constexpr const wchar_t* kIconResource = L"DEFAULT_ICON";
constexpr const wchar_t* kNameProperty = L"QingzhuanControlName";
// A fixed single frame with the system menu and its close button: no
// minimise, no maximise, no resizing.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// Clear of IDOK and IDCANCEL, which the dialog keys send as commands.
constexpr int kFirstControlId = 1000;

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};

// What a window keeps for the life of its controls.
struct WindowState {
  SIZE outer;
  std::deque<std::wstring> control_names;  // a deque never moves what it holds
  std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font;  // the controls', at the layout's DPI
  HWND focus_before_deactivation = nullptr;
};

WindowState* StateOf(HWND window) { return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// The control that had the focus gets it back when the window is activated
// again, as in a dialog.
bool KeepFocusAcrossActivation(HWND window, WPARAM activation) {
  WindowState* state = StateOf(window);
  if (state == nullptr) return false;
  if (LOWORD(activation) == WA_INACTIVE) {
    HWND focus = GetFocus();
    state->focus_before_deactivation = IsChild(window, focus) ? focus : nullptr;
    return false;
  }
  HWND focus = state->focus_before_deactivation;
  if (focus == nullptr || !IsChild(window, focus)) return false;
  SetFocus(focus);
  return true;
}

LRESULT ColourStaticControl(HWND window, HDC dc, HWND control) {
  // Check boxes ask here too, and keep the system's black text.
  if (!IsRedTextControl(control)) return DefWindowProcW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(control));
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The system holds a window to a little more than the screen; the described
// size is the window's size on any screen, so it may hang off the edges.
void AllowTheDescribedSize(HWND window, MINMAXINFO& limits) {
  const WindowState* state = StateOf(window);
  if (state == nullptr) return;
  limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, state->outer.cx);
  limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, state->outer.cy);
}

// A move, or a new frame (the skin kit's), shifts the client area on the
// screen.
bool MovedOrReframed(const WINDOWPOS& position) {
  return (position.flags & SWP_NOMOVE) == 0 || (position.flags & SWP_FRAMECHANGED) != 0;
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      // The layout's DPI is the window's from its first message on: a skin
      // already on fits its frame to the window as it is made, and nothing
      // would fit it again where the window's size does not change after.
      SetLayoutDpi(window, static_cast<int>(reinterpret_cast<INT_PTR>(
                               reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams)));
      break;
    case WM_GETMINMAXINFO:
      AllowTheDescribedSize(window, *reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStaticControl(window, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_COMMAND:
      // Esc, from whichever control has the focus: the close button's road.
      if (wparam == IDCANCEL && lparam == 0) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_ACTIVATE:
      if (KeepFocusAcrossActivation(window, wparam)) return 0;
      break;
    case WM_WINDOWPOSCHANGED:
      if (MovedOrReframed(*reinterpret_cast<const WINDOWPOS*>(lparam))) TellWebAreasOfMove(window);
      break;
    case WM_DESTROY:
      OpenWindowDestroyed(window);
      return 0;
    case WM_NCDESTROY:
      // The controls, and their use of the font, are gone by now.
      std::unique_ptr<WindowState>(StateOf(window)).reset();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// No exception leaves a window procedure: the system's frames between here
// and the message loop know nothing of them.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return HandleMessage(window, message, wparam, lparam);
  } catch (const std::bad_alloc&) {
    EndForLackOfMemory();
  } catch (...) {
    std::terminate();
  }
}

HICON LoadProgramIcon(int width_metric, int height_metric) {
  // A missing icon leaves the system's default one; the window is no less usable.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), kIconResource, IMAGE_ICON,
                                       GetSystemMetrics(width_metric), GetSystemMetrics(height_metric), LR_SHARED));
}

bool RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &WindowProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = LoadProgramIcon(SM_CXICON, SM_CYICON);
    window_class.hIconSm = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON);
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// The part of the primary monitor that no taskbar or docked bar covers,
// where a new window without a place of its own appears.
RECT WorkArea() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return monitor.rcWork;
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Point StartPosition(const WindowDescription& description) {
  const RECT work = WorkArea();
  const Point centred = CentredOrigin(work.right - work.left, work.bottom - work.top, description.outer_width,
                                      description.outer_height);
  return {work.left + centred.x, work.top + centred.y};
}

int LayoutDpiFor(const WindowDescription& described) {
  const RECT work = WorkArea();
  return FittedDpi(SystemDpi(), described.outer_width, described.outer_height, work.right - work.left,
                   work.bottom - work.top);
}

// The system's GUI font, whose size differs between language editions of
// the system, at the layout's DPI: as the stock font is at the system's, and
// on a screen the window was fitted down to, as much smaller as the controls
// are. Null leaves the controls the stock font itself.
HFONT MakeControlFont(int layout_dpi) {
  LOGFONTW font{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != sizeof font) return nullptr;
  font.lfHeight = ControlFontHeight(font.lfHeight, layout_dpi, SystemDpi());
  font.lfWidth = 0;
  return CreateFontIndirectW(&font);
}

HWND CreateTopLevel(const WindowDescription& description, int layout_dpi) {
  const Point origin = StartPosition(description);
  return CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, WideFromCp936(description.title).c_str(), kWindowStyle,
                         origin.x, origin.y, description.outer_width, description.outer_height, nullptr, nullptr,
                         GetModuleHandleW(nullptr), reinterpret_cast<void*>(static_cast<INT_PTR>(layout_dpi)));
}

// Creation held the window to the system's limit; now that the window knows
// its own size, it takes it whole.
void TakeTheDescribedSize(HWND window, const WindowDescription& description) {
  const Point origin = StartPosition(description);
  SetWindowPos(window, nullptr, origin.x, origin.y, description.outer_width, description.outer_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void FinishControl(HWND control, WindowState& state, const char* name) {
  state.control_names.push_back(WideFromUtf8(name));
  SetPropW(control, kNameProperty, const_cast<wchar_t*>(state.control_names.back().c_str()));
  const HGDIOBJ font = state.font ? state.font.get() : GetStockObject(DEFAULT_GUI_FONT);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Each control goes below the ones before it: the first described is on top.
  SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void AddControls(HWND window, const WindowDescription& description) {
  WindowState& state = *StateOf(window);
  int id = kFirstControlId;
  for (const ControlDescription& control : description.controls) {
    std::string failure;
    HWND child = CreateControl(window, control, id++, failure);
    if (!IsWindow(window)) return;  // closed from outside while a control was made
    if (child == nullptr) {
      DestroyWindow(window);
      FatalError(failure.empty() ? ControlFailureMessage() : failure);
    }
    FinishControl(child, state, control.name);
  }
}

}  // namespace

HWND BuildWindow(const WindowDescription& described) {
  if (!RegisterWindowClass()) FatalError(WindowFailureMessage());
  const int dpi = LayoutDpiFor(described);
  const WindowDescription description = ScaledLayout(described, dpi);
  auto state = std::make_unique<WindowState>();
  state->outer = {description.outer_width, description.outer_height};
  HWND window = CreateTopLevel(description, dpi);
  if (window == nullptr) FatalError(WindowFailureMessage());
  state->font.reset(MakeControlFont(dpi));
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
  TakeTheDescribedSize(window, description);
  AddControls(window, description);
  return IsWindow(window) ? window : nullptr;
}

bool IsDescribedWindow(HWND window) {
  wchar_t name[64] = {};
  return window != nullptr && GetClassNameW(window, name, 64) > 0 && std::wstring_view(name) == kWindowClass;
}

std::wstring ControlName(HWND control) {
  const auto* name = static_cast<const wchar_t*>(GetPropW(control, kNameProperty));
  return name == nullptr ? std::wstring() : std::wstring(name);
}

}  // namespace rt
