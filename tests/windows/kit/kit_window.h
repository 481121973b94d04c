#pragma once
// A window like the program's bottom row (a push button, a check box, a red
// label on the button-face colour), and the kit loaded by path as the program
// loads it, so each test sees the real library's attach and unload.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test {

using AttachFunction = int(WINAPI*)(const void*, int, const char*, int, int, int);

struct BottomRow {
  HWND window = nullptr, button = nullptr, check_box = nullptr, label = nullptr;
};

BottomRow MakeBottomRow();
// Handles what is waiting for this thread, paints included.
void PumpMessages();
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path);
std::wstring UnixPath(const char* path);  // the path as Wine's Z: drive sees it

// The colour on screen at a client point of `window`.
COLORREF PixelAt(HWND window, int x, int y);
// How many pixels of the client area are clearly red (text is smoothed, so
// few are exactly 255, 0, 0).
int CountRedPixels(HWND window);

// The process's GDI objects. Wine answers GetGuiResources with 0, so there
// they are counted in the process's GDI handle table, as Windows tools do
// (regions left out: see there).
DWORD GdiObjectCount();

}  // namespace kit_test
