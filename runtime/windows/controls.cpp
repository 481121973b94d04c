/*
 * Makes the child window for one described control. A browser control goes to the web area code;
 * any other kind is looked up as a window class and style, then created with its caption converted
 * from code page 936. A label is marked with a window property as it is made, and IsRedTextControl
 * reads that mark back from the window, so no separate list of labels is kept.
 */
#include "runtime/windows/controls.h"

#include "runtime/window_description.h"
#include "runtime/windows/web_area.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

constexpr const wchar_t* kRedTextProperty = L"QingzhuanRedText";

struct StandardControl {
  const wchar_t* window_class;
  DWORD style;
};

StandardControl StandardControlOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER};
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER};
    case ControlKind::Label:
      // One line, vertically centred; "&" is a character, not a mnemonic.
      return {L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX};
    case ControlKind::WebBrowser:
      break;
  }
  return {nullptr, 0};
}

}  // namespace

HWND CreateControl(HWND parent, const ControlDescription& control, int id, std::string& failure) {
  if (control.kind == ControlKind::WebBrowser) return CreateWebArea(parent, control, id, failure);
  const StandardControl standard = StandardControlOf(control.kind);
  // A kind without a window class ends here, with `failure` left as the caller passed it.
  if (standard.window_class == nullptr) return nullptr;
  const DWORD style = WS_CHILD | WS_VISIBLE | standard.style | (control.tab_stop ? WS_TABSTOP : 0);
  HWND window = CreateWindowExW(0, standard.window_class, WideFromCp936(control.text).c_str(), style, control.left,
                                control.top, control.width, control.height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // The value 1 only has to be non-null: GetPropW returns null for a window without the property.
  if (window != nullptr && control.kind == ControlKind::Label)
    SetPropW(window, kRedTextProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  return window;
}

bool IsRedTextControl(HWND control) { return GetPropW(control, kRedTextProperty) != nullptr; }

}  // namespace rt
