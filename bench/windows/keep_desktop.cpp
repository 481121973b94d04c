// Keeps Wine's desktop process up between the benchmark's starts without
// showing anything: a message-only window makes this process a user of the
// desktop, which Wine closes a moment after its last user is gone. On Windows
// the desktop is always there; with this running, a start under Wine pays
// for its own program only.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HWND anchor = CreateWindowExW(0, L"STATIC", L"keep-desktop", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (anchor == nullptr) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
