#include "kit_window.h"

#include <winternl.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "runtime/windows/wide_text.h"

namespace kit_test {
namespace {

LRESULT CALLBACK RowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CTLCOLORSTATIC) {  // the program's label: red on the face colour
    HDC dc = reinterpret_cast<HDC>(wparam);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

const wchar_t* RowClass() {
  static const ATOM atom = [] {
    WNDCLASSW row{};
    row.lpfnWndProc = RowProc;
    row.hInstance = GetModuleHandleW(nullptr);
    row.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    row.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    row.lpszClassName = L"KitTestRow";
    return RegisterClassW(&row);
  }();
  return atom != 0 ? L"KitTestRow" : nullptr;
}

HWND Child(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int width, int id) {
  return CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, 40, width, 24, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// One row of the GDI handle table the process environment block points to;
// a row in use has a type.
struct GdiHandleEntry {
  std::uint64_t object;
  std::uint32_t owner;
  std::uint16_t unique;
  std::uint8_t type, flags;
  std::uint64_t user;
};
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr std::size_t kGdiTableOffset = 0xF8;  // in the 64-bit process environment block
constexpr int kGdiTableRows = 65536;
// Wine keeps windows' update and visible regions in the table too; they come
// and go with painting. The kit makes no region, so regions are not counted.
constexpr std::uint8_t kRegionType = 4;

DWORD CountInGdiTable() {
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0)
    return 0;
  const auto* environment = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
  const auto* table = *reinterpret_cast<const GdiHandleEntry* const*>(environment + kGdiTableOffset);
  if (table == nullptr) return 0;
  DWORD count = 0;
  for (int row = 0; row < kGdiTableRows; ++row) count += table[row].type != 0 && table[row].type != kRegionType ? 1 : 0;
  return count;
}

// Without a window manager, Wine draws a window's frame only when told to
// (as the end-to-end prefix is); the kit's frame is read from the screen, so
// this program is told so for itself, before its first window loads Wine's
// display driver, which reads the setting once.
bool DrawFramesInWine() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const wchar_t* name = path;
  for (const wchar_t* c = path; *c != L'\0'; ++c)
    if (*c == L'\\' || *c == L'/') name = c + 1;
  const std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + name + L"\\X11 Driver";
  return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Decorated", REG_SZ, L"N", 2 * sizeof(wchar_t)) ==
         ERROR_SUCCESS;
}

[[maybe_unused]] const bool frames_drawn_in_wine = DrawFramesInWine();

}  // namespace

DWORD GdiObjectCount() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  return counted != 0 ? counted : CountInGdiTable();
}

BottomRow MakeBottomRow() {
  BottomRow row;
  row.window = CreateWindowExW(0, RowClass(), L"kit test", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10,
                               10, 520, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  row.button = Child(row.window, L"BUTTON", L"按钮1", BS_PUSHBUTTON | WS_TABSTOP, 8, 72, 1);
  row.check_box = Child(row.window, L"BUTTON", L"选择框1", BS_AUTOCHECKBOX | WS_TABSTOP, 90, 96, 2);
  row.label = Child(row.window, L"STATIC", L"辅助承诺：永久免费", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 200, 264, 3);
  UpdateWindow(row.window);
  PumpMessages();
  return row;
}

void PumpMessages() {
  for (int round = 0; round < 3; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(20);
  }
}

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring UnixPath(const char* path) {
  std::wstring wide = L"Z:" + rt::WideFromUtf8(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

int CountRedPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  int count = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      const COLORREF pixel = GetPixel(dc, x, y);
      count += GetRValue(pixel) > 180 && GetGValue(pixel) < 100 && GetBValue(pixel) < 100 ? 1 : 0;
    }
  ReleaseDC(window, dc);
  return count;
}

}  // namespace kit_test
