#pragma once
// The program's open main windows, and the rule that the last one closed ends
// the message loop.
#include <windows.h>

#include <vector>

namespace rt {

void AddOpenWindow(HWND window);
bool IsOpenWindow(HWND window);
bool AnyOpenWindow();
std::vector<HWND> OpenWindows();

// While the message loop runs, destroying the last open window posts the quit
// message with 0.
void SetInMessageLoop(bool in_loop);

// Told by a main window as it is destroyed, whatever destroys it.
void OpenWindowDestroyed(HWND window);

}  // namespace rt
