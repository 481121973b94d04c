// What the kit costs a player: the time from attaching a skin to the window
// painted in it, a repaint of one control, and the GDI objects the skin
// holds; each against the same window without the kit.
//   kit_bench KIT_DLL SKIN_FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kit_window.h"

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

void PaintNow(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Median of `rounds` repaints of one control, in milliseconds.
double ControlRepaint(HWND control, int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const LARGE_INTEGER start = Now();
    PaintNow(control);
    times.push_back(Milliseconds(start, Now()));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  kit_test::BottomRow row = kit_test::MakeBottomRow();
  const std::vector<std::uint8_t> skin = kit_test::ReadFileBytes(argv[2]);
  PaintNow(row.window);
  const LARGE_INTEGER plain_start = Now();
  PaintNow(row.window);
  const double plain_window = Milliseconds(plain_start, Now());
  const double plain_check_box = ControlRepaint(row.check_box, 50);
  const DWORD plain_gdi = kit_test::GdiObjectCount();

  const LARGE_INTEGER load_start = Now();
  HMODULE kit = LoadLibraryW(argv[1]);
  auto attach = reinterpret_cast<kit_test::AttachFunction>(reinterpret_cast<void*>(GetProcAddress(kit, "SkinH_AttachRes")));
  if (attach == nullptr) return 1;
  const LARGE_INTEGER attach_start = Now();
  const int result = attach(skin.data(), static_cast<int>(skin.size()), "", 0, 0, 0);
  PaintNow(row.window);
  const LARGE_INTEGER painted = Now();
  const double skinned_check_box = ControlRepaint(row.check_box, 50);
  const DWORD skinned_gdi = kit_test::GdiObjectCount();
  FreeLibrary(kit);

  std::printf("attach result                 %d\n", result);
  std::printf("load + attach + painted (ms)  %.1f\n", Milliseconds(load_start, painted));
  std::printf("attach + painted (ms)         %.1f\n", Milliseconds(attach_start, painted));
  std::printf("window repaint, plain (ms)    %.2f\n", plain_window);
  std::printf("check box repaint (ms)        plain %.3f, skinned %.3f\n", plain_check_box, skinned_check_box);
  std::printf("GDI objects                   plain %lu, skinned %lu\n", plain_gdi, skinned_gdi);
  return 0;
}
