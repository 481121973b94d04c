#pragma once
// The skin on the process's windows: the look in use, the windows dressed
// with it, and the hook that dresses each new window as it is made. All of it
// lives on the thread that attached the skin, the GUI thread.
#include <windows.h>

#include <memory>

#include "kit/windows/frame_window.h"
#include "kit/windows/skin_look.h"
#include "kit/windows/window_kind.h"

namespace kit {

struct DressedWindow {
  WindowKind kind = WindowKind::None;
  bool hot = false;  // the pointer is over it
  FrameTracking frame;  // top-level windows: their frame's buttons
  bool frame_prepared = false;
};

// Puts `look` on every window of this thread, present and future, in place
// of the look before; false (nothing changed) when the hook cannot be set.
bool PutOnLook(std::unique_ptr<SkinLook> look);

// Takes the look off every window and frees it; the hook goes too.
void TakeOffLook();

// What unloading needs and nothing more: the hook and the subclasses go, so
// nothing calls into the kit once it is gone. Calls nothing that may load a
// library or send a window a message: it runs under the loader lock.
void LetGoForUnload() noexcept;

const SkinLook* CurrentLook();
DressedWindow* FindDressed(HWND window);
void ForgetDressed(HWND window);

}  // namespace kit
