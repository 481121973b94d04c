#include "runtime/windows/check/message_pump.h"

#include "runtime/windows/check/check_window.h"
#include "runtime/windows/tab_order.h"

namespace check {
namespace {

bool cancelled = false;

void DispatchQueued() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      cancelled = true;
      return;
    }
    // Tab moves the focus between the window's tab stops as in the
    // player's window.
    if (rt::TakenByTabOrder(message, &IsCheckWindow)) continue;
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
