/*
 * Sorts a window into one of the kinds the kit can dress, or None. KindOf reads the class name and
 * style, then hands child windows to the button or static rules and all others to the top-level
 * rules. It keeps no state, so each call judges the style bits the window has at that moment.
 */
#include "kit/windows/window_kind.h"

#include <string_view>

namespace kit {
namespace {

WindowKind ButtonKind(LONG style) {
  // The button type is a number in the low bits, not a set of flags: BS_AUTOCHECKBOX is 3, which
  // shares bits with BS_CHECKBOX (2), so only the masked value can be compared.
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return WindowKind::PushButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return (style & BS_PUSHLIKE) != 0 ? WindowKind::PushButton : WindowKind::CheckBox;
    default:
      return WindowKind::None;
  }
}

WindowKind StaticKind(LONG style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      return WindowKind::Label;
    case SS_ICON:
      return WindowKind::Picture;
    default:
      return WindowKind::None;
  }
}

// Top-level windows with a caption are the program's own windows and its
// message boxes; tool tips, menus and hidden helper windows have none.
WindowKind TopLevelKind(std::wstring_view window_class, LONG style) {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a window with a border alone must not pass.
  if ((style & WS_CAPTION) != WS_CAPTION) return WindowKind::None;
  return window_class == L"#32770" ? WindowKind::Dialog : WindowKind::ClientArea;
}

}  // namespace

WindowKind KindOf(HWND window) {
  wchar_t name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  if (length <= 0) return WindowKind::None;
  const std::wstring_view window_class(name, static_cast<std::size_t>(length));
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if ((style & WS_CHILD) == 0) return TopLevelKind(window_class, style);
  if (CompareStringOrdinal(name, length, L"Button", -1, TRUE) == CSTR_EQUAL) return ButtonKind(style);
  if (CompareStringOrdinal(name, length, L"Static", -1, TRUE) == CSTR_EQUAL) return StaticKind(style);
  return WindowKind::None;
}

}  // namespace kit
