#include "kit/windows/skin_session.h"

#include <map>
#include <utility>
#include <vector>

#include "kit/windows/skinned_window.h"

namespace kit {
namespace {

struct Session {
  std::unique_ptr<SkinLook> look;
  std::map<HWND, DressedWindow> dressed;
  HHOOK creation_hook = nullptr;
};

Session& TheSession() {
  static Session session;
  return session;
}

void DressIfWanted(HWND window) {
  Session& session = TheSession();
  if (session.dressed.count(window) != 0) return;
  const WindowKind kind = KindOf(window);
  if (kind == WindowKind::None) return;
  session.dressed[window] = {kind, false};
  if (!Dress(window)) session.dressed.erase(window);
}

// A window is dressed as it is made, before its first message, so it is
// never seen in the plain look.
LRESULT CALLBACK OnWindowEvent(int code, WPARAM wparam, LPARAM lparam) {
  try {
    if (code == HCBT_CREATEWND && TheSession().look) DressIfWanted(reinterpret_cast<HWND>(wparam));
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

BOOL CALLBACK DressChild(HWND window, LPARAM) {
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DressIfWanted(window);
  return TRUE;
}

BOOL CALLBACK DressTopLevel(HWND window, LPARAM) {
  DressIfWanted(window);
  EnumChildWindows(window, DressChild, 0);
  return TRUE;
}

void RepaintAll(const std::map<HWND, DressedWindow>& windows) {
  for (const auto& [window, dressed] : windows)
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

}  // namespace

bool PutOnLook(std::unique_ptr<SkinLook> look) {
  Session& session = TheSession();
  if (session.creation_hook == nullptr) {
    session.creation_hook = SetWindowsHookExW(WH_CBT, OnWindowEvent, nullptr, GetCurrentThreadId());
    if (session.creation_hook == nullptr) return false;
  }
  session.look = std::move(look);
  EnumThreadWindows(GetCurrentThreadId(), DressTopLevel, 0);
  RepaintAll(session.dressed);
  return true;
}

void TakeOffLook() {
  Session& session = TheSession();
  if (session.creation_hook != nullptr) UnhookWindowsHookEx(session.creation_hook);
  session.creation_hook = nullptr;
  const std::map<HWND, DressedWindow> windows = std::move(session.dressed);
  session.dressed.clear();
  for (const auto& [window, dressed] : windows) Undress(window);
  session.look.reset();
  RepaintAll(windows);
}

const SkinLook* CurrentLook() { return TheSession().look.get(); }

DressedWindow* FindDressed(HWND window) {
  auto& dressed = TheSession().dressed;
  auto found = dressed.find(window);
  return found == dressed.end() ? nullptr : &found->second;
}

void ForgetDressed(HWND window) { TheSession().dressed.erase(window); }

}  // namespace kit
