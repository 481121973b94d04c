#include "runtime/windows/web_view_focus.h"

#include "runtime/windows/tab_order.h"

namespace rt {
namespace {

// Tab brings the focus to the page's first element, Shift+Tab to its last,
// as they would to the first and last control of a group.
COREWEBVIEW2_MOVE_FOCUS_REASON FocusReason(FocusArrival arrival) {
  switch (arrival) {
    case FocusArrival::Tab:
      return COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT;
    case FocusArrival::ShiftTab:
      return COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS;
    case FocusArrival::Other:
      break;
  }
  return COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC;
}

}  // namespace

COREWEBVIEW2_MOVE_FOCUS_REASON PassFocusIntoPage(ICoreWebView2Controller& controller) {
  const COREWEBVIEW2_MOVE_FOCUS_REASON reason = FocusReason(HowFocusArrives());
  controller.MoveFocus(reason);
  return reason;
}

bool PassFocusOutOfPage(HWND control, ICoreWebView2MoveFocusRequestedEventArgs& request) {
  COREWEBVIEW2_MOVE_FOCUS_REASON reason{};
  if (FAILED(request.get_Reason(&reason)) || reason == COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC) return false;
  if (!FocusNextTabStop(control, reason == COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS)) return false;
  request.put_Handled(TRUE);
  return true;
}

}  // namespace rt
