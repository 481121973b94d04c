// Pictures of the Windows program's main window under skins of the
// catalogue, one BMP per skin, for the contact sheet (scripts/contact_sheet
// --windows). The window is the real MainWindow() built by the Windows
// runtime, and each skin goes on through the real ApplyWindowSkin, so the
// kit is written, loaded by name and called as in the program.
//
//   win_kit_preview OUT_DIR FIRST LAST
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "runtime/runtime.h"
#include "runtime/windows/wide_text.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_engine.h"
#include "tests/skin/preview_name.h"

namespace {

int g_first_skin = 4;

void OnCreated() { ApplyWindowSkin(g_first_skin); }

void Pump(DWORD milliseconds) {
  const ULONGLONG until = GetTickCount64() + milliseconds;
  while (GetTickCount64() < until) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

// The window as it shows on the screen, frame included, as a 24-bit BMP.
bool SaveWindow(HWND window, const std::wstring& path) {
  RECT outer{};
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture == nullptr) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ before = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, outer.left, outer.top, SRCCOPY);
  GdiFlush();
  const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
  const DWORD size = row * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
  out.write(static_cast<const char*>(bits), size);
  SelectObject(memory, before);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DeleteObject(picture);
  return out.good();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: win_kit_preview OUT_DIR FIRST LAST\n");
    return 2;
  }
  const std::wstring directory = argv[1];
  g_first_skin = _wtoi(argv[2]);
  const int last = _wtoi(argv[3]);

  rt::Initialise();
  rt::WindowDescription description = MainWindow();
  description.on_created = &OnCreated;
  rt::LoadWindow(description);
  HWND window = FindWindowW(L"QingzhuanWindow", nullptr);
  if (window == nullptr) return 1;
  Pump(2500);  // shown and settled
  int failures = 0;
  for (int number = g_first_skin; number <= last; ++number) {
    if (number != g_first_skin) ApplyWindowSkin(number);
    Pump(500);
    const std::wstring path = directory + L"\\" + rt::WideFromUtf8(PreviewName(number)) + L".bmp";
    if (!SaveWindow(window, path)) ++failures;
  }
  rt::End(failures == 0 ? 0 : 1);
}
