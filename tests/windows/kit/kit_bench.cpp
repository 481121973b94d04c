// What the kit costs a player: the time from attaching a skin to the window
// painted in it (its frame included), a repaint of one control and of the
// close button as the pointer comes and goes, and the GDI and USER objects
// the skin holds; each against the same window, as large as the program's,
// without the kit.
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
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

DWORD UserObjects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

// The pointer onto the close button and off again, as the window hears it.
void PointAtCloseAndLeave(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  const LPARAM on_close = MAKELPARAM(outer.right - 17, outer.top + 16);
  SendMessageW(window, WM_NCMOUSEMOVE, HTCLOSE, on_close);
  SendMessageW(window, WM_NCMOUSELEAVE, 0, 0);
}

// Median of `rounds` of `step`, in milliseconds.
template <typename Step>
double Median(int rounds, Step step) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const LARGE_INTEGER start = Now();
    step();
    times.push_back(Milliseconds(start, Now()));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double ControlRepaint(HWND control, int rounds) {
  return Median(rounds, [control] { PaintNow(control); });
}

double CloseButtonHover(HWND window, int rounds) {
  return Median(rounds, [window] { PointAtCloseAndLeave(window); });
}

double WindowRepaint(HWND window, int rounds) {
  return Median(rounds, [window] { PaintNow(window); });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  kit_test::BottomRow row = kit_test::MakeBottomRow();
  SetWindowPos(row.window, nullptr, 0, 0, 1046, 700, SWP_NOMOVE | SWP_NOZORDER);
  const std::vector<std::uint8_t> skin = kit_test::ReadFileBytes(argv[2]);
  PaintNow(row.window);
  kit_test::PumpMessages();
  const double plain_window = WindowRepaint(row.window, 20);
  const double plain_check_box = ControlRepaint(row.check_box, 50);
  const double plain_close = CloseButtonHover(row.window, 50);
  const DWORD plain_gdi = kit_test::GdiObjectCount(), plain_user = UserObjects();

  const LARGE_INTEGER load_start = Now();
  HMODULE kit = LoadLibraryW(argv[1]);
  auto attach = reinterpret_cast<kit_test::AttachFunction>(reinterpret_cast<void*>(GetProcAddress(kit, "SkinH_AttachRes")));
  if (attach == nullptr) return 1;
  const LARGE_INTEGER attach_start = Now();
  const int result = attach(skin.data(), static_cast<int>(skin.size()), "", 0, 0, 0);
  PaintNow(row.window);
  const LARGE_INTEGER painted = Now();
  const double skinned_check_box = ControlRepaint(row.check_box, 50);
  const double skinned_window = WindowRepaint(row.window, 20);
  const double skinned_close = CloseButtonHover(row.window, 50);
  const DWORD skinned_gdi = kit_test::GdiObjectCount(), skinned_user = UserObjects();
  FreeLibrary(kit);
  kit_test::PumpMessages();
  const DWORD unloaded_gdi = kit_test::GdiObjectCount(), unloaded_user = UserObjects();
  // Once more: what the first round left is the system's, made once per process.
  kit = LoadLibraryW(argv[1]);
  attach = reinterpret_cast<kit_test::AttachFunction>(reinterpret_cast<void*>(GetProcAddress(kit, "SkinH_AttachRes")));
  if (attach == nullptr) return 1;
  attach(skin.data(), static_cast<int>(skin.size()), "", 0, 0, 0);
  PaintNow(row.window);
  CloseButtonHover(row.window, 5);
  FreeLibrary(kit);
  kit_test::PumpMessages();
  const DWORD second_gdi = kit_test::GdiObjectCount();

  std::printf("attach result                 %d\n", result);
  std::printf("load + attach + painted (ms)  %.1f\n", Milliseconds(load_start, painted));
  std::printf("attach + painted (ms)         %.1f\n", Milliseconds(attach_start, painted));
  std::printf("window + frame repaint (ms)   plain %.2f, skinned %.2f\n", plain_window, skinned_window);
  std::printf("check box repaint (ms)        plain %.3f, skinned %.3f\n", plain_check_box, skinned_check_box);
  std::printf("close button in and out (ms)  plain %.3f, skinned %.3f\n", plain_close, skinned_close);
  std::printf("GDI objects                   plain %lu, skinned %lu, unloaded %lu, again unloaded %lu\n", plain_gdi,
              skinned_gdi, unloaded_gdi, second_gdi);
  // Wine answers 0 for USER objects; Windows counts them.
  std::printf("USER objects                  plain %lu, skinned %lu, unloaded %lu\n", plain_user, skinned_user,
              unloaded_user);
  return 0;
}
