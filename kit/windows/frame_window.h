#pragma once
// The kit's frame on a dressed top-level window: the non-client area painted
// from the skin and answered for (hit tests, the close button, the window
// menu), while moving, Alt+F4 and the menu's commands stay the system's.
#include <windows.h>

#include "kit/windows/frame_painter.h"
#include "kit/windows/window_kind.h"

namespace kit {

struct FrameTracking {
  FrameState state;
  bool leave_asked = false;   // the system tells us when the pointer leaves the frame
  bool holding_close = false; // the close button was pressed and the mouse is captured
};

bool HasKitFrame(WindowKind kind);

// Fitting the frame to a window that already exists, once dressed and again
// once undressed, so the client area follows the frame.
void RefitFrame(HWND window);
void PrepareFrame(HWND window, WindowKind kind);
void ReleaseFrame(HWND window);

// True when the frame took the message, with `result` its answer.
bool HandleFrameMessage(HWND window, WindowKind kind, FrameTracking& tracking, UINT message, WPARAM wparam,
                        LPARAM lparam, LRESULT& result);

}  // namespace kit
