/*
 * Keeps one session of look, dressed windows and creation hook, and moves windows in and out of
 * it. New windows arrive through the hook, existing ones by enumeration, and both paths end in
 * DressIfWanted. The order of steps matters, because the subclass procedure looks up the session
 * for its messages.
 */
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

// A window that exists already gets its frame fitted now; one being made
// gets it as it is made (its menu once it exists).
void DressIfWanted(HWND window, bool exists) {
  Session& session = TheSession();
  if (session.dressed.count(window) != 0) return;
  const WindowKind kind = KindOf(window);
  if (kind == WindowKind::None) return;
  DressedWindow fresh;
  fresh.kind = kind;
  // Recorded before subclassing, since the subclass procedure passes messages on untouched for a
  // window it cannot find here.
  session.dressed[window] = fresh;
  if (!Dress(window)) {
    session.dressed.erase(window);
    return;
  }
  // A window still being created has its frame prepared by the subclass at WM_CREATE.
  if (!exists || !HasKitFrame(kind)) return;
  PrepareFrame(window, kind);
  session.dressed[window].frame_prepared = true;
  RefitFrame(window);
}

// A window is dressed as it is made, before its first message, so it is
// never seen in the plain look.
LRESULT CALLBACK OnWindowEvent(int code, WPARAM wparam, LPARAM lparam) {
  // An exception must not pass into the system code that calls this, and the rest of the hook
  // chain still has to run.
  try {
    if (code == HCBT_CREATEWND && TheSession().look) DressIfWanted(reinterpret_cast<HWND>(wparam), false);
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

BOOL CALLBACK DressChild(HWND window, LPARAM) {
  // Subclassing works only on the thread that owns the window, and a child can belong to another.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DressIfWanted(window, true);
  return TRUE;
}

BOOL CALLBACK DressTopLevel(HWND window, LPARAM) {
  DressIfWanted(window, true);
  EnumChildWindows(window, DressChild, 0);
  return TRUE;
}

// A new skin may have another title bar height: frames are fitted again.
void RepaintAll(const std::map<HWND, DressedWindow>& windows) {
  for (const auto& [window, dressed] : windows) {
    if (HasKitFrame(dressed.kind)) RefitFrame(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

}  // namespace

bool PutOnLook(std::unique_ptr<SkinLook> look) {
  Session& session = TheSession();
  if (session.creation_hook == nullptr) {
    session.creation_hook = SetWindowsHookExW(WH_CBT, OnWindowEvent, nullptr, GetCurrentThreadId());
    if (session.creation_hook == nullptr) return false;
  }
  session.look = std::move(look);
  // Windows dressed under the former look are skipped here; RepaintAll brings them over to the new
  // one.
  EnumThreadWindows(GetCurrentThreadId(), DressTopLevel, 0);
  RepaintAll(session.dressed);
  return true;
}

void TakeOffLook() {
  Session& session = TheSession();
  if (session.creation_hook != nullptr) UnhookWindowsHookEx(session.creation_hook);
  session.creation_hook = nullptr;
  // The hook is gone by now, so no new window is dressed meanwhile. Entries are taken out before
  // undressing, so a message arriving in between finds none and goes to the plain window.
  const std::map<HWND, DressedWindow> windows = std::move(session.dressed);
  session.dressed.clear();
  for (const auto& [window, dressed] : windows) {
    Undress(window);
    if (HasKitFrame(dressed.kind) && dressed.frame_prepared) ReleaseFrame(window);
  }
  session.look.reset();
  RepaintAll(windows);
}

void LetGoForUnload() noexcept {
  Session& session = TheSession();
  if (session.creation_hook != nullptr) UnhookWindowsHookEx(session.creation_hook);
  session.creation_hook = nullptr;
  for (const auto& [window, dressed] : session.dressed) Undress(window);
}

const SkinLook* CurrentLook() { return TheSession().look.get(); }

// The pointer holds until that window's entry is erased; adding other windows does not move it.
DressedWindow* FindDressed(HWND window) {
  auto& dressed = TheSession().dressed;
  auto found = dressed.find(window);
  return found == dressed.end() ? nullptr : &found->second;
}

void ForgetDressed(HWND window) { TheSession().dressed.erase(window); }

}  // namespace kit
