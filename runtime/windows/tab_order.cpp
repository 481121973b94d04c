#include "runtime/windows/tab_order.h"

namespace rt {
namespace {

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

FocusArrival HowFocusArrives() {
  // The dialog manager moves the focus while it handles the Tab key's
  // message: the key is still down then.
  if (!KeyDown(VK_TAB)) return FocusArrival::Other;
  return KeyDown(VK_SHIFT) ? FocusArrival::ShiftTab : FocusArrival::Tab;
}

bool FocusNextTabStop(HWND control, bool backwards) {
  HWND root = GetAncestor(control, GA_ROOT);
  if (root == nullptr) return false;
  HWND next = GetNextDlgTabItem(root, control, backwards ? TRUE : FALSE);
  if (next == nullptr || next == control) return false;
  SetFocus(next);
  // An edit field reached by Tab has its text selected, as in a dialog.
  if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageW(next, EM_SETSEL, 0, -1);
  return true;
}

bool TakenByTabOrder(MSG& message, bool (*has_tab_order)(HWND window)) {
  HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  return root != nullptr && has_tab_order(root) && IsDialogMessageW(root, &message);
}

}  // namespace rt
