// Check 8: Tab from the window's last control into the page, through the
// page's elements and out again to the window's control, with real key
// presses, the focus handed into the page and out of it by the player's
// browser control's own code.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "app/check/check_site.h"
#include "runtime/windows/check/engine_checks.h"
#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/check/page_talk.h"
#include "runtime/windows/web_view_focus.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/wide_text.h"

namespace check {
namespace {

constexpr unsigned long kPageMs = 60000;
constexpr unsigned long kScriptMs = 5000;
constexpr unsigned long kFocusMs = 5000;
constexpr int kButtonId = 3;

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// What the engine was asked and told while the check ran.
struct FocusTrail {
  ICoreWebView2Controller* controller = nullptr;
  WNDPROC panel_procedure = nullptr;
  int moved_in = 0;         // MoveFocus calls made on Tab
  int asked_out = 0;        // the engine's MoveFocusRequested events
  bool handed_out = false;  // one of them moved the focus to a control
};

FocusTrail* trail = nullptr;  // the panel's procedure finds it here while the check runs

// The panel as the player's browser control behaves: the page takes the
// focus it is given, at its first element after Tab. No exception leaves it.
LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == WM_SETFOCUS && trail != nullptr) {
    if (rt::PassFocusIntoPage(*trail->controller) == COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT) ++trail->moved_in;
    return 0;
  }
  const WNDPROC own = trail != nullptr && trail->panel_procedure != nullptr ? trail->panel_procedure : &DefWindowProcW;
  return CallWindowProcW(own, panel, message, wparam, lparam);
}

// The panel's own procedure back, and the trail forgotten, however the
// check ends.
class PanelTakenOver {
 public:
  PanelTakenOver(HWND panel, FocusTrail& focus) : panel_(panel) {
    trail = &focus;
    focus.panel_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanelProcedure)));
  }
  ~PanelTakenOver() {
    if (trail->panel_procedure != nullptr)
      SetWindowLongPtrW(panel_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(trail->panel_procedure));
    trail = nullptr;
  }
  PanelTakenOver(const PanelTakenOver&) = delete;
  PanelTakenOver& operator=(const PanelTakenOver&) = delete;

 private:
  HWND panel_;
};

// A tab stop beside the panel in the window's order (Tab goes round from
// one to the other), over the right end of the progress line.
OwnedWindow TabStopBesidePanel(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  OwnedWindow button(CreateWindowExW(0, L"BUTTON", L"Tab", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                     client.right - 88, 2, 80, 24, window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                                     GetModuleHandleW(nullptr), nullptr));
  if (button) SetWindowPos(button.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return button;
}

void PressTab() {
  INPUT key[2] = {};
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = VK_TAB;
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, key, sizeof(INPUT));
}

// The page's record of where the focus went, as "first,last,blur".
std::string FocusSeen(const CheckContext& context) {
  const std::string json = ScriptResult(context.engine.view, L"window.__qzFocus.join(\",\")", kScriptMs);
  return json.size() >= 2 ? json.substr(1, json.size() - 2) : std::string();
}

void Settle(CheckRow& row, Outcome outcome, std::string reason) {
  row.outcome = outcome;
  row.reason = std::move(reason);
}

}  // namespace

void CheckTabFocus(CheckContext& context, CheckRow& row) {
  if (!context.engine.view || !context.engine.controller) {
    Settle(row, Outcome::CouldNotRun, "网页引擎没有启动（见第 1 项）。");
    return;
  }
  const std::wstring address = rt::WideFromUtf8("https://" + std::string(kCheckHost) + "/check/focus.htm");
  if (!NavigateAndWait(context.engine.view, address, kPageMs)) {
    Settle(row, Outcome::Failed, "打不开焦点检查页面。");
    return;
  }
  const OwnedWindow button = TabStopBesidePanel(context.window);
  if (!button) {
    Settle(row, Outcome::CouldNotRun, "没能在检查窗口里放一个按钮，焦点没能检查。");
    return;
  }
  FocusTrail focus;
  focus.controller = context.engine.controller.Get();
  auto handler = rt::MakeComObject<rt::MoveFocusRequestedHandler>(
      [&focus, panel = context.panel](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) {
        if (args == nullptr) return S_OK;
        ++focus.asked_out;
        if (rt::PassFocusOutOfPage(panel, *args)) focus.handed_out = true;
        return S_OK;
      });
  EventRegistrationToken token{};
  context.engine.controller->add_MoveFocusRequested(handler.Get(), &token);
  std::string seen;
  {
    const PanelTakenOver taken(context.panel, focus);
    SetForegroundWindow(context.window);
    SetFocus(button.get());
    PressTab();
    PumpUntil([&] { return focus.moved_in > 0; }, kFocusMs);
    if (focus.moved_in > 0) {
      PumpUntil([&] { return (seen = FocusSeen(context)).find("first") != std::string::npos; }, kFocusMs);
      PressTab();  // to the page's last element
      PumpUntil([&] { return (seen = FocusSeen(context)).find("last") != std::string::npos; }, kFocusMs);
      PressTab();  // past it, out of the page
      PumpUntil([&] { return focus.handed_out && GetFocus() == button.get(); }, kFocusMs);
      seen = FocusSeen(context);
    }
  }
  context.engine.controller->remove_MoveFocusRequested(token);
  const bool back_on_button = GetFocus() == button.get();
  row.Add("page_saw", seen);
  row.AddNumber("move_focus_requested", focus.asked_out);
  if (focus.moved_in == 0) {
    Settle(row, Outcome::CouldNotRun, "模拟的 Tab 键没有到达检查窗口（窗口不在最前面？），焦点没能检查。");
  } else if (seen.rfind("first", 0) != 0) {
    Settle(row, Outcome::Failed, "Tab 进入网页后，焦点没有落在网页的第一个元素上（页面看到：" + seen + "）。");
  } else if (focus.asked_out == 0) {
    Settle(row, Outcome::Failed, "Tab 到网页最后之后，引擎没有请求把焦点交还给窗口（页面看到：" + seen + "）。");
  } else if (!focus.handed_out || !back_on_button) {
    Settle(row, Outcome::Failed, "Tab 离开网页后，焦点没有回到窗口的下一个控件上（页面看到：" + seen + "）。");
  } else {
    Settle(row, Outcome::Passed, "Tab 进入网页（" + seen + "），再 Tab 回到窗口的控件。");
  }
}

}  // namespace check
