/*
 * Takes over the non-client side of a dressed window: its client area, hit testing, painting,
 * close button and window menu. HandleFrameMessage is the way in for messages; it returns true
 * when it has dealt with one. Positions are measured afresh through LayoutOf each time, so what is
 * painted and what is hit agree even after a move or a DPI change. What must last between messages
 * (hot and pressed part, the leave request, a held close button) lives in the caller's
 * FrameTracking, and SetHot and SetPressed repaint the button whose look changes. PrepareFrame and
 * ReleaseFrame change and give back the system's menu and frame rendering.
 */
#include "kit/windows/frame_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "kit/windows/gdi_handles.h"
#include "kit/windows/skin_session.h"
#include "runtime/windows/layout_dpi.h"

namespace kit {
namespace {

// The theme's own caption drawing on Windows (undocumented messages that
// DefWindowProc sends itself): nothing of the system's caption may show.
constexpr UINT kThemedCaption = 0x00AE;
constexpr UINT kThemedFrame = 0x00AF;
constexpr DWORD kNcRenderingPolicy = 2;  // DWMWA_NCRENDERING_POLICY
constexpr DWORD kRenderingDisabled = 1, kRenderingByStyle = 0;

// A dialog keeps the client area the system gives it and is merely painted over, so its controls
// stay where they were laid out.
bool OwnInsets(WindowKind kind) { return kind == WindowKind::ClientArea; }

// Composition would draw the system's frame over ours on Windows; the
// desktop window manager is asked by name, as not every system has it.
void SetFrameRendering(HWND window, DWORD policy) {
  // The search is limited to the system directory, so a library of the same name beside the
  // program is not picked up. When it or the function is missing, the step is skipped without an
  // error.
  HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dwm == nullptr) return;
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, const void*, DWORD);
  if (auto set = reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute"))))
    set(window, kNcRenderingPolicy, &policy, sizeof(policy));
  FreeLibrary(dwm);
}

HICON WindowIcon(HWND window) {
  // Without a system menu there is no icon, so LayoutOf makes no icon button and HitTest has none
  // to report.
  if ((GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU) == 0) return nullptr;
  // The window's own small icon comes first, then the class's small one, then its large one. The
  // handle is borrowed and must not be destroyed here.
  auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  return icon;
}

std::wstring TitleOf(HWND window) {
  // One more than the length, since GetWindowTextW also writes a closing null. Its return value
  // leaves the null out, so the resize trims the string to what was really copied; an empty title
  // ends up as an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Painting and hit testing share this, so both reach the same answer about whether there is an
// icon button.
FrameLayout LayoutOf(HWND window) { return LayoutFrame(window, WindowIcon(window) != nullptr, rt::LayoutDpiOf(window)); }

void PaintArea(HDC target, const RECT& area, const FrameLayout& layout, const SkinLook& look,
               const FrameState& state, const FrameContent& content) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  // A side without a border gives an empty piece, for which no bitmap is needed.
  if (width <= 0 || height <= 0) return;
  BitmapHandle buffer(CreateCompatibleBitmap(target, width, height));
  if (!buffer) return;
  MemoryDc memory(target, buffer.get());
  if (memory.get() == nullptr) return;
  // The buffer is as large as the area alone, while PaintFrame draws in window coordinates. The
  // shifted origin puts the area's corner at the buffer's 0, 0, and what falls outside is cut off.
  SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
  PaintFrame(memory.get(), layout, look, state, content);
  // BitBlt reads its source through the same origin, so it goes back to 0, 0 before the copy;
  // otherwise the copy would start at the wrong place.
  SetViewportOrgEx(memory.get(), 0, 0, nullptr);
  BitBlt(target, area.left, area.top, width, height, memory.get(), 0, 0, SRCCOPY);
}

// Painted off-screen piece by piece and copied in: the title bar in one go,
// the borders beside and below the client area each in one. With `only`,
// just that part (a button whose look changed).
void PaintFrameNow(HWND window, WindowKind kind, const FrameState& state, const RECT* only = nullptr) {
  const SkinLook* look = CurrentLook();
  if (look == nullptr || !IsWindowVisible(window)) return;
  const FrameLayout layout = LayoutOf(window);
  const FrameContent content{TitleOf(window), WindowIcon(window), kind == WindowKind::Dialog, rt::LayoutDpiOf(window)};
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  // PaintFrame fills the whole window rectangle; this keeps the copies off the client area, which
  // the window paints itself.
  ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right, layout.client.bottom);
  const LONG w = layout.size.cx, h = layout.size.cy;
  const RECT& c = layout.client;
  if (only != nullptr) {
    PaintArea(dc, *only, layout, *look, state, content);
  } else {
    // The four pieces do not overlap. For a 200 × 100 window with its client area from (1, 29) to
    // (199, 99) they are 200 × 29 on top, 1 × 71 at each side and 198 × 1 below.
    for (const RECT& area : {RECT{0, 0, w, c.top}, RECT{0, c.top, c.left, h}, RECT{c.right, c.top, w, h},
                             RECT{c.left, c.bottom, c.right, h}})
      PaintArea(dc, area, layout, *look, state, content);
  }
  ReleaseDC(window, dc);
}

// Close and Icon are the parts whose look changes with the pointer; any other part needs no
// drawing.
void Repaint(HWND window, WindowKind kind, const FrameState& state, FramePart changed) {
  const FrameLayout layout = LayoutOf(window);
  if (changed == FramePart::Close) PaintFrameNow(window, kind, state, &layout.close);
  if (changed == FramePart::Icon && !IsRectEmpty(&layout.icon)) PaintFrameNow(window, kind, state, &layout.icon);
}

void SetHot(HWND window, WindowKind kind, FrameTracking& tracking, FramePart hot) {
  const FramePart before = tracking.state.hot;
  if (before == hot) return;
  // Stored before the repaints, because they draw from this state: the first clears the part left
  // behind, the second lights the new one.
  tracking.state.hot = hot;
  Repaint(window, kind, tracking.state, before);
  Repaint(window, kind, tracking.state, hot);
}

void SetPressed(HWND window, WindowKind kind, FrameTracking& tracking, FramePart pressed) {
  if (tracking.state.pressed == pressed) return;
  tracking.state.pressed = pressed;
  // Close is the one button held down this way, so it is repainted whether it was pressed or let
  // go.
  Repaint(window, kind, tracking.state, FramePart::Close);
}

LRESULT HitTest(HWND window, LPARAM lparam) {
  RECT outer{};
  GetWindowRect(window, &outer);
  // The macros keep the sign, which matters on a monitor left of the main one: a window at -500
  // with the pointer at -490 gives 10. LOWORD would turn that into a large positive number.
  const POINT p{GET_X_LPARAM(lparam) - outer.left, GET_Y_LPARAM(lparam) - outer.top};
  switch (PartAt(LayoutOf(window), p)) {
    case FramePart::Client: return HTCLIENT;
    case FramePart::Close: return HTCLOSE;
    case FramePart::Icon: return HTSYSMENU;
    case FramePart::Caption: return HTCAPTION;
    // HTBORDER is a border without sizing, so dragging it does not resize the window.
    case FramePart::Border: return HTBORDER;
    case FramePart::None: break;
  }
  return HTNOWHERE;
}

FramePart ButtonOfHit(WPARAM hit) {
  if (hit == HTCLOSE) return FramePart::Close;
  if (hit == HTSYSMENU) return FramePart::Icon;
  return FramePart::None;
}

void OnPointerOverFrame(HWND window, WindowKind kind, FrameTracking& tracking, WPARAM hit) {
  // A leave request is used up by the one WM_NCMOUSELEAVE it brings, which clears the flag so the
  // next move asks again. When the call fails the flag stays false and the next move tries once
  // more.
  if (!tracking.leave_asked) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, window, 0};
    tracking.leave_asked = TrackMouseEvent(&track) != FALSE;
  }
  SetHot(window, kind, tracking, ButtonOfHit(hit));
}

// The window menu under its button (or under the title bar's left end), or
// at the pointer for a right click; the command chosen goes to the window
// as the system's own menu would send it.
void ShowWindowMenu(HWND window, const POINT* at = nullptr) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  POINT place{};
  if (at != nullptr) {
    place = *at;
  } else {
    const FrameLayout layout = LayoutOf(window);
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT& anchor = IsRectEmpty(&layout.icon) ? layout.title : layout.icon;
    place = {outer.left + anchor.left, outer.top + (IsRectEmpty(&layout.icon) ? layout.title.bottom : anchor.bottom)};
  }
  const UINT flags = TPM_RETURNCMD | TPM_LEFTBUTTON | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN;
  // TPM_RETURNCMD hands back the chosen command instead of sending it, and 0 when the menu was
  // dismissed. The command is posted, so it runs after the current message is finished.
  const auto command = static_cast<WPARAM>(TrackPopupMenu(menu, flags, place.x, place.y, 0, window, nullptr));
  if (command != 0) PostMessageW(window, WM_SYSCOMMAND, command, 0);
}

// While the mouse is captured its messages carry client coordinates, but PartAt wants window
// coordinates, so the point goes through the screen. With the client area at (1, 29), client (5,
// -10) becomes window (6, 19), which is on the title bar.
POINT WindowPoint(HWND window, LPARAM client_lparam) {
  POINT p{GET_X_LPARAM(client_lparam), GET_Y_LPARAM(client_lparam)};
  ClientToScreen(window, &p);
  RECT outer{};
  GetWindowRect(window, &outer);
  return {p.x - outer.left, p.y - outer.top};
}

// The press is tracked here because the system's own handling would run its own loop and draw its
// own button. Capture makes the moves and the release reach this window even when the pointer has
// left it.
void HoldClose(HWND window, WindowKind kind, FrameTracking& tracking) {
  tracking.holding_close = true;
  SetCapture(window);
  SetPressed(window, kind, tracking, FramePart::Close);
}

// Sliding off the button lifts it and sliding back presses it again; the hold itself goes on until
// the release or the loss of capture.
void FollowHeldPointer(HWND window, WindowKind kind, FrameTracking& tracking, LPARAM lparam) {
  const bool on_close = PartAt(LayoutOf(window), WindowPoint(window, lparam)) == FramePart::Close;
  SetPressed(window, kind, tracking, on_close ? FramePart::Close : FramePart::None);
}

void LetGoOfClose(HWND window, WindowKind kind, FrameTracking& tracking) {
  // Read before SetPressed clears it. `holding_close` goes false before ReleaseCapture, which
  // sends WM_CAPTURECHANGED at once; HandleHeldClose would otherwise take that for an interrupted
  // hold.
  const bool closes = tracking.state.pressed == FramePart::Close;
  tracking.holding_close = false;
  ReleaseCapture();
  SetPressed(window, kind, tracking, FramePart::None);
  if (closes) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The system draws its own caption at once when the title or icon changes;
// hidden from drawing meanwhile, it leaves the frame to the kit.
LRESULT WithSystemCaptionHeld(HWND window, WindowKind kind, const FrameTracking& tracking, UINT message,
                              WPARAM wparam, LPARAM lparam) {
  // WM_SETREDRAW works by switching the visible style off and on. On a hidden window the second
  // call would mark it visible, so a hidden window is left alone.
  const bool visible = IsWindowVisible(window) != FALSE;
  if (visible) DefWindowProcW(window, WM_SETREDRAW, FALSE, 0);
  const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
  if (visible) DefWindowProcW(window, WM_SETREDRAW, TRUE, 0);
  // The new title or icon has been stored by now, so the frame is drawn with it.
  PaintFrameNow(window, kind, tracking.state);
  return result;
}

bool HandleNonClientMouse(HWND window, WindowKind kind, FrameTracking& tracking, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  switch (message) {
    case WM_NCMOUSEMOVE:
      OnPointerOverFrame(window, kind, tracking, wparam);
      // Over the close button the message ends here, so default handling cannot draw a highlight
      // of its own; other moves are passed on.
      return wparam == HTCLOSE;
    case WM_NCMOUSELEAVE:
      tracking.leave_asked = false;
      SetHot(window, kind, tracking, FramePart::None);
      return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // A quick second press arrives as a double click and has to hold the button just as a single
      // one does.
      if (wparam == HTCLOSE) {
        HoldClose(window, kind, tracking);
        return true;
      }
      // Presses on the caption go back to the system, which moves the window.
      if (wparam != HTSYSMENU) return false;
      // A double click on the window-menu button closes, as on the system's frame.
      if (message == WM_NCLBUTTONDBLCLK) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      else ShowWindowMenu(window);
      return true;
    case WM_NCRBUTTONUP:
      if (wparam != HTCAPTION && wparam != HTSYSMENU) return false;
      {
        // Non-client mouse messages carry screen coordinates, which is what the menu expects, so
        // no conversion is needed.
        const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        ShowWindowMenu(window, &at);
      }
      return true;
    default:
      return false;
  }
}

bool HandleHeldClose(HWND window, WindowKind kind, FrameTracking& tracking, UINT message, LPARAM lparam) {
  // Applies between HoldClose and the release; at other times these are the window's ordinary
  // mouse messages and must pass.
  if (!tracking.holding_close) return false;
  switch (message) {
    case WM_MOUSEMOVE:
      FollowHeldPointer(window, kind, tracking, lparam);
      return true;
    case WM_LBUTTONUP:
      // Where the button is let go decides, whatever moves came before.
      FollowHeldPointer(window, kind, tracking, lparam);
      LetGoOfClose(window, kind, tracking);
      return true;
    case WM_CAPTURECHANGED:
      // Something else took the capture, so the press is called off: the button lifts and no close
      // is posted.
      tracking.holding_close = false;
      SetPressed(window, kind, tracking, FramePart::None);
      return true;
    default:
      return false;
  }
}

bool HandleSystemCommand(HWND window, WPARAM wparam, LPARAM lparam) {
  // The system uses the low four bits of the command for itself: a move by the caption arrives as
  // 0xF012 and has to be compared as 0xF010.
  switch (wparam & 0xFFF0) {
    case SC_MOUSEMENU:
      ShowWindowMenu(window);
      return true;
    case SC_KEYMENU:
      // Alt+Space opens the window menu; without a menu bar nothing else
      // answers a menu key.
      if (lparam == L' ') ShowWindowMenu(window);
      return true;
    default:
      return false;
  }
}

void CalculateClientArea(HWND window, WPARAM wparam, LPARAM lparam) {
  const SkinLook* look = CurrentLook();
  if (look == nullptr) return;
  // With a true wparam the rectangle is the first of three in a structure, otherwise lparam points
  // straight at it. Either way it comes in as the window's rectangle and goes out, changed in
  // place, as the client area's.
  RECT& proposed = wparam != FALSE ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : *reinterpret_cast<RECT*>(lparam);
  const RECT insets = OwnFrameInsets(*look, rt::LayoutDpiOf(window));
  proposed.left += insets.left;
  proposed.top += insets.top;
  proposed.right -= insets.right;
  proposed.bottom -= insets.bottom;
  // A window lower than its own frame would get a negative height: at 20 pixels high, with a title
  // of 28 and a border of 1, top is 29 and bottom 19, so bottom is raised to 29 and the client
  // area is empty.
  if (proposed.bottom < proposed.top) proposed.bottom = proposed.top;
}

}  // namespace

bool HasKitFrame(WindowKind kind) { return kind == WindowKind::ClientArea || kind == WindowKind::Dialog; }

void RefitFrame(HWND window) {
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although the size stays the same. The
  // other flags hold position, size, order and activation, so the zeros are ignored.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// The window menu keeps what the Linux one offers: Move and Close (the
// window can be neither resized, minimised nor maximised).
void PrepareFrame(HWND window, WindowKind kind) {
  if (!HasKitFrame(kind)) return;
  SetFrameRendering(window, kRenderingDisabled);
  // Asking with FALSE gives this window its own copy of the menu, so the deletions affect no other
  // window.
  if (HMENU menu = GetSystemMenu(window, FALSE))
    for (UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(menu, command, MF_BYCOMMAND);
}

void ReleaseFrame(HWND window) {
  GetSystemMenu(window, TRUE);  // the system's own menu back
  SetFrameRendering(window, kRenderingByStyle);
}

// True means the message is finished and `result` is its answer, 0 unless a case sets it; false
// leaves the message to the caller.
bool HandleFrameMessage(HWND window, WindowKind kind, FrameTracking& tracking, UINT message, WPARAM wparam,
                        LPARAM lparam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_NCCALCSIZE:
      // A dialog's client area is left to default handling, while its painting and hit testing
      // still come through here.
      if (!OwnInsets(kind)) return false;
      CalculateClientArea(window, wparam, lparam);
      return true;
    case WM_NCPAINT:
      PaintFrameNow(window, kind, tracking.state);
      return true;
    case WM_NCACTIVATE:
      // The frame looks the same active or not: the system is told not to draw.
      result = DefSubclassProc(window, message, wparam, -1);
      return true;
    case WM_NCHITTEST:
      // The code returned here comes back as wparam in the non-client mouse messages, so it
      // decides what HandleNonClientMouse sees.
      result = HitTest(window, lparam);
      return true;
    case WM_SETTEXT:
    case WM_SETICON:
      result = WithSystemCaptionHeld(window, kind, tracking, message, wparam, lparam);
      return true;
    case kThemedCaption:
    case kThemedFrame:
      return true;
    case WM_SYSCOMMAND:
      return HandleSystemCommand(window, wparam, lparam);
    default:
      // A held close button comes first, as its moves and release arrive as client messages that
      // the non-client handler does not know.
      if (HandleHeldClose(window, kind, tracking, message, lparam)) return true;
      return HandleNonClientMouse(window, kind, tracking, message, wparam, lparam);
  }
}

}  // namespace kit
