/*
 * Turns a window class name and its style bits into the words the report uses for a control.
 * KindOf picks the Button or the Static wording and calls any other class a window. HasCheckState
 * then searches those words, not the style, so the names in the tables and its substrings have to
 * change together.
 */
#include "control_kind.h"

#include <array>

namespace reader {
namespace {

// Case is ignored, as the system itself ignores it in class names.
bool SameClass(const std::wstring& a, const wchar_t* b) { return lstrcmpiW(a.c_str(), b) == 0; }

std::wstring ButtonKind(LONG style) {
  // The index is the low four style bits, so all sixteen values have an entry: BS_AUTOCHECKBOX is
  // 3 and gives "auto check box".
  static const std::array<const wchar_t*, 16> kinds = {
      L"push button",  L"default push button", L"check box",         L"auto check box",
      L"radio button", L"3-state",             L"auto 3-state",      L"group box",
      L"user button",  L"auto radio button",   L"push box",          L"owner draw",
      L"split button", L"default split button", L"command link",     L"default command link"};
  return kinds[static_cast<size_t>(style & BS_TYPEMASK)];
}

std::wstring StaticKind(LONG style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      return L"label";
    case SS_ICON:
      return L"icon";
    case SS_BITMAP:
      return L"bitmap";
    case SS_OWNERDRAW:
      return L"owner draw label";
    default:
      return L"static";
  }
}

}  // namespace

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

std::wstring KindOf(const std::wstring& class_name, LONG style) {
  if (SameClass(class_name, L"Button")) return ButtonKind(style);
  if (SameClass(class_name, L"Static")) return StaticKind(style);
  return L"window";
}

bool HasCheckState(const std::wstring& kind) {
  return kind.find(L"check box") != std::wstring::npos || kind.find(L"radio") != std::wstring::npos ||
         kind.find(L"3-state") != std::wstring::npos;
}

}  // namespace reader
