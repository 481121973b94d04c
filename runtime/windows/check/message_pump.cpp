#include "runtime/windows/check/message_pump.h"

namespace check {
namespace {

bool cancelled = false;

// Tab moves the focus between the window's tab stops, as in the player's
// window; no other key is taken from the controls.
bool MovedFocusByTab(MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || message.hwnd == nullptr) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  return root != nullptr && IsDialogMessageW(root, &message);
}

void DispatchQueued() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      cancelled = true;
      return;
    }
    if (MovedFocusByTab(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  for (;;) {
    if (done()) return true;
    if (cancelled) return false;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    const DWORD wait = static_cast<DWORD>(end - now < 50 ? end - now : 50);
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    DispatchQueued();
  }
}

void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

bool Cancelled() { return cancelled; }
void Cancel() { cancelled = true; }

}  // namespace check
