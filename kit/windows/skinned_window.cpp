/*
 * Paints and watches subclassed windows, using the state the session keeps for each.
 * SkinnedWindowProc sends messages to HandleMessage, which lets the frame answer first on windows
 * that have one, then paints, tracks the pointer or passes the message on. Painting goes through
 * PaintBuffered to PaintControl, which draws in client coordinates on an off-screen bitmap.
 * Controls are drawn whole at WM_PAINT or WM_PRINTCLIENT, while client areas and dialogs get only
 * their background, at WM_ERASEBKGND.
 */
#include "kit/windows/skinned_window.h"

#include <commctrl.h>

#include <string>

#include "kit/windows/control_faces.h"
#include "kit/windows/skin_session.h"
#include "runtime/windows/layout_dpi.h"

namespace kit {
namespace {

constexpr UINT_PTR kSubclassId = 0x514B;  // one subclass of ours per window

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

std::wstring TextOf(HWND window) {
  // The reported length can exceed the real one, so the text is cut to what was copied; the extra
  // character is the terminator.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The system's controls paint some state changes at once, outside WM_PAINT.
// Hidden from drawing while the control handles such a message, they leave
// the screen to the kit, which repaints from the skin: no flash of the plain
// look in between.
class PlainPaintingHeld {
 public:
  // WM_SETREDRAW works by clearing and setting the visible style, so a hidden window is left
  // alone: turning drawing on again would show it.
  explicit PlainPaintingHeld(HWND window) : window_(window), visible_(IsWindowVisible(window) != FALSE) {
    if (visible_) DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
  }
  ~PlainPaintingHeld() {
    if (!visible_) return;
    DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, FALSE);
  }
  PlainPaintingHeld(const PlainPaintingHeld&) = delete;
  PlainPaintingHeld& operator=(const PlainPaintingHeld&) = delete;

 private:
  HWND window_;
  bool visible_;
};

// Only controls: a top-level window hidden from drawing would leave the
// screen for a moment, and its own painting is all WM_PAINT anyway.
bool ChangesLook(WindowKind kind, UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case WM_ENABLE:
      return kind == WindowKind::PushButton || kind == WindowKind::CheckBox || kind == WindowKind::Label;
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      return kind == WindowKind::PushButton || kind == WindowKind::CheckBox;
    default:
      return false;
  }
}

bool InDialog(HWND window) {
  const DressedWindow* parent = FindDressed(GetParent(window));
  return parent != nullptr && parent->kind == WindowKind::Dialog;
}

HFONT FontFor(HWND window) {
  return InDialog(window) ? reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)) : nullptr;
}

// Pressed, checked and focus come from the control itself, hot from the session's record. An
// indeterminate box counts as checked, and focus shows only while the window's focus cues are not
// hidden.
ControlState StateOf(HWND window, const DressedWindow& dressed) {
  const LRESULT state = SendMessageW(window, BM_GETSTATE, 0, 0);
  const LRESULT cues = SendMessageW(window, WM_QUERYUISTATE, 0, 0);
  ControlState result;
  result.hot = dressed.hot;
  result.pressed = (state & BST_PUSHED) != 0;
  result.checked = (state & (BST_CHECKED | BST_INDETERMINATE)) != 0;
  result.focused = (state & BST_FOCUS) != 0 && (cues & UISF_HIDEFOCUS) == 0;
  result.disabled = IsWindowEnabled(window) == FALSE;
  result.font = FontFor(window);
  result.dpi = rt::LayoutDpiOf(window);
  return result;
}

// The parent's background under a child, in the child's coordinates.
void PaintParentBackground(HDC dc, HWND window, const SkinLook& look) {
  HWND parent = GetParent(window);
  RECT parent_client{};
  if (parent == nullptr || !GetClientRect(parent, &parent_client)) return;
  POINT origin{0, 0};
  MapWindowPoints(window, parent, &origin, 1);
  POINT before{};
  // With the child at (30, 40) in its parent, the origin moves by (-30, -40), so the parent's
  // pixel (30, 40) lands on the child's (0, 0). The move adds to the offset PaintBuffered has set,
  // and `before` puts that back.
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &before);
  const DressedWindow* dressed_parent = FindDressed(parent);
  if (dressed_parent != nullptr && dressed_parent->kind == WindowKind::Dialog)
    PaintDialogBackground(dc, parent_client, look);
  else
    PaintClientBackground(dc, parent_client, look);
  SetViewportOrgEx(dc, before.x, before.y, nullptr);
}


UINT LabelTextFlags(LONG style) {
  UINT flags = DT_NOCLIP | ((style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0);
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: flags |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: flags |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: flags |= DT_LEFT | DT_SINGLELINE; break;
    default: flags |= DT_LEFT | DT_WORDBREAK; break;
  }
  // DT_VCENTER works only on a single line, so word breaking is dropped: SS_CENTER with
  // SS_CENTERIMAGE becomes DT_CENTER, DT_VCENTER and DT_SINGLELINE.
  if ((style & SS_CENTERIMAGE) != 0) flags = (flags & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
  return flags;
}

// The text colour stays the program's: its parent says it, as it would to the
// plain control. Left at the system's default, the skin's colour is used.
COLORREF LabelTextColour(HDC dc, HWND window, const SkinLook& look, bool in_dialog) {
  // Set first so that a parent choosing no colour leaves a known value to compare. A parent that
  // asks for exactly this system colour gets the skin's too, and the brush it returns is not used.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SendMessageW(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  const COLORREF asked = GetTextColor(dc);
  if (asked != GetSysColor(COLOR_WINDOWTEXT)) return asked;
  return look.Colour(in_dialog ? "dialog.fg" : "window.fg");
}

void PaintLabel(HDC dc, HWND window, const RECT& client, const SkinLook& look) {
  const bool in_dialog = InDialog(window);
  PaintParentBackground(dc, window, look);
  if (!in_dialog) BlendColour(dc, client, look.Rgba("label.bg"));
  const COLORREF colour = LabelTextColour(dc, window, look, in_dialog);
  // Null outside a dialog, where the skin's body font is used; inside one, the label keeps the
  // font it was given.
  const HFONT own = FontFor(window);
  PaintLabelText(dc, client, own != nullptr ? own : look.BodyFont(rt::LayoutDpiOf(window)), TextOf(window), colour,
                 LabelTextFlags(GetWindowLongW(window, GWL_STYLE)));
}

void PaintControl(HDC dc, HWND window, const DressedWindow& dressed, const RECT& client, const SkinLook& look) {
  switch (dressed.kind) {
    case WindowKind::PushButton:
      PaintParentBackground(dc, window, look);
      PaintPushButton(dc, client, look, StateOf(window, dressed), TextOf(window));
      break;
    case WindowKind::CheckBox:
      PaintParentBackground(dc, window, look);
      PaintCheckBox(dc, client, look, StateOf(window, dressed), TextOf(window));
      break;
    case WindowKind::Label:
      PaintLabel(dc, window, client, look);
      break;
    case WindowKind::Picture:
      PaintParentBackground(dc, window, look);
      // Without an icon only the background is drawn. Zero sizes without DI_DEFAULTSIZE draw the
      // icon at its own size.
      if (auto icon = reinterpret_cast<HICON>(SendMessageW(window, STM_GETICON, 0, 0)))
        DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
      break;
    case WindowKind::ClientArea:
      PaintClientBackground(dc, client, look);
      break;
    case WindowKind::Dialog:
      PaintDialogBackground(dc, client, look);
      break;
    case WindowKind::None:
      break;
  }
}

// Painted off-screen, then copied in one piece: no flicker. Only the part
// that needs painting (`area`) is drawn and copied.
void PaintBuffered(HDC target, HWND window, const DressedWindow& dressed, const RECT& area) {
  const SkinLook* look = CurrentLook();
  RECT client{};
  if (look == nullptr || !GetClientRect(window, &client) || Width(area) <= 0 || Height(area) <= 0) return;
  // For an area from (10, 20) to (60, 50) the bitmap is 50 x 30, and the origin of (-10, -20) puts
  // client pixel (10, 20) at its corner. It is made from `target` because a new memory context is
  // monochrome.
  BitmapHandle buffer(CreateCompatibleBitmap(target, Width(area), Height(area)));
  if (!buffer) return;
  // Declared after the bitmap, so it lets go of it before the bitmap is deleted.
  MemoryDc memory(target, buffer.get());
  if (memory.get() == nullptr) return;
  SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
  PaintControl(memory.get(), window, dressed, client, *look);
  // BitBlt reads logical coordinates, so the origin returns to zero before copying from (0, 0).
  SetViewportOrgEx(memory.get(), 0, 0, nullptr);
  BitBlt(target, area.left, area.top, Width(area), Height(area), memory.get(), 0, 0, SRCCOPY);
}

void OnPaint(HWND window, const DressedWindow& dressed) {
  PAINTSTRUCT paint{};
  // BeginPaint clears the update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  if (dc != nullptr) PaintBuffered(dc, window, dressed, paint.rcPaint);
  EndPaint(window, &paint);
}

// The system reports one leave per request, so tracking is asked for on entry. Hot is set only if
// that worked, since without WM_MOUSELEAVE it would stay set.
void OnPointerMove(HWND window, DressedWindow& dressed) {
  if (dressed.hot) return;
  TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
  if (!TrackMouseEvent(&track)) return;
  dressed.hot = true;
  InvalidateRect(window, nullptr, FALSE);
}

void OnPointerLeave(HWND window, DressedWindow& dressed) {
  dressed.hot = false;
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK SkinnedWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR);

bool IsControl(WindowKind kind) {
  return kind == WindowKind::PushButton || kind == WindowKind::CheckBox || kind == WindowKind::Label ||
         kind == WindowKind::Picture;
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DressedWindow* dressed = FindDressed(window);
  if (dressed == nullptr || CurrentLook() == nullptr) return DefSubclassProc(window, message, wparam, lparam);
  const bool control = IsControl(dressed->kind);
  if (HasKitFrame(dressed->kind)) {
    if (message == WM_CREATE && !dressed->frame_prepared) {
      // The program's own WM_CREATE runs first, and a result of -1 means it refused the window, so
      // no frame is prepared.
      const LRESULT created = DefSubclassProc(window, message, wparam, lparam);
      if (created != -1) PrepareFrame(window, dressed->kind);
      dressed->frame_prepared = true;
      return created;
    }
    LRESULT result = 0;
    if (HandleFrameMessage(window, dressed->kind, dressed->frame, message, wparam, lparam, result)) return result;
  }
  switch (message) {
    case WM_NCDESTROY:
      // Handles are reused, and an entry left behind would make DressIfWanted skip a new window
      // with the same one. `dressed` must not be used after this erase.
      ForgetDressed(window);
      RemoveWindowSubclass(window, SkinnedWindowProc, kSubclassId);
      return DefSubclassProc(window, message, wparam, lparam);
    case WM_ERASEBKGND:
      // Controls skip erasing, as their WM_PAINT copies over the whole area; the other kinds get
      // their background here and leave the rest to the program's painting.
      if (!control) {
        RECT area{};
        GetClipBox(reinterpret_cast<HDC>(wparam), &area);
        PaintBuffered(reinterpret_cast<HDC>(wparam), window, *dressed, area);
      }
      return 1;
    case WM_PAINT:
      if (!control) break;
      OnPaint(window, *dressed);
      return 0;
    case WM_PRINTCLIENT: {
      if (!control) break;
      // No update region comes with this message, so the whole client area is drawn.
      RECT client{};
      GetClientRect(window, &client);
      PaintBuffered(reinterpret_cast<HDC>(wparam), window, *dressed, client);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (control) OnPointerMove(window, *dressed);
      break;
    case WM_MOUSELEAVE:
      if (control) OnPointerLeave(window, *dressed);
      break;
    default:
      if (ChangesLook(dressed->kind, message)) {
        // Lives until the control has handled the message; its destructor then turns drawing on
        // again and queues the repaint.
        PlainPaintingHeld held(window);
        return DefSubclassProc(window, message, wparam, lparam);
      }
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK SkinnedWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  // An exception must not reach the system code calling this, so the next procedure in the chain
  // gets the message instead.
  try {
    return HandleMessage(window, message, wparam, lparam);
  } catch (...) {
    return DefSubclassProc(window, message, wparam, lparam);
  }
}

}  // namespace

// The procedure and id together name the subclass: dressing twice does not stack a second one, and
// Undress finds it by the same pair. The session's entry is left to the caller.
bool Dress(HWND window) { return SetWindowSubclass(window, SkinnedWindowProc, kSubclassId, 0) != FALSE; }

void Undress(HWND window) { RemoveWindowSubclass(window, SkinnedWindowProc, kSubclassId); }

}  // namespace kit
