// The kit library as the program uses it: loaded by path, a skin attached to
// the windows of the thread, unloaded. What it paints is read back from the
// screen; what the controls do is asked of the controls themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/skin_reader.h"
#include "kit/skin_vocabulary.h"
#include "runtime/windows/layout_dpi.h"
#include "kit_window.h"

namespace {

using kit_test::AttachFunction;
using kit_test::BottomRow;
using kit_test::PumpMessages;

std::wstring SkinFolder() { return kit_test::UnixPath(QZ_SKIN_FOLDER); }

std::vector<std::wstring> CompiledSkins() {
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((SkinFolder() + L"\\*.she").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do files.push_back(SkinFolder() + L"\\" + found.cFileName);
  while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> SkinNumber(int number) {
  const std::vector<std::wstring> skins = CompiledSkins();
  if (number < 1 || number > static_cast<int>(skins.size())) return {};
  return kit_test::ReadFileBytes(skins[static_cast<std::size_t>(number - 1)]);
}

std::uint8_t Over(std::uint8_t top, std::uint8_t under, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((top * alpha + under * (255 - alpha) + 127) / 255);
}

// The label's background: the skin's label colour over the window's. The
// test window is tall enough that a picture run along the bottom edge stays
// below the label; under a picture stretched or tiled over the whole client
// area the colour is not known here (none).
std::optional<COLORREF> LabelBackgroundOf(const std::vector<std::uint8_t>& bytes) {
  const kit::ReadResult read = kit::ReadSkin(bytes.data(), bytes.size());
  if (!read.ok()) return std::nullopt;
  if (kit::FindImage(read.skin, "client") != nullptr && kit::Metric(read.skin, "client.mode") != 2) return std::nullopt;
  const kit::Colour label = kit::PaletteColour(read.skin, "label.bg");
  const kit::Colour window = kit::PaletteColour(read.skin, "window.bg");
  return RGB(Over(label.red, window.red, label.alpha), Over(label.green, window.green, label.alpha),
             Over(label.blue, window.blue, label.alpha));
}

// Blending rounds; a channel may be one off.
bool Near(COLORREF a, COLORREF b) {
  const auto off = [](int x, int y) { return x > y ? x - y : y - x; };
  return off(GetRValue(a), GetRValue(b)) <= 1 && off(GetGValue(a), GetGValue(b)) <= 1 &&
         off(GetBValue(a), GetBValue(b)) <= 1;
}

RECT ClientInWindow(HWND window);
int TitleHeightOf(const std::vector<std::uint8_t>& skin);

class KitOnWindow : public testing::Test {
 protected:
  void SetUp() override {
    row_ = kit_test::MakeBottomRow();
    ASSERT_NE(row_.label, nullptr);
    skin4_ = SkinNumber(4);
    ASSERT_FALSE(skin4_.empty());
    Load();
  }
  void TearDown() override {
    Unload();
    DestroyWindow(row_.window);
    PumpMessages();
  }

  void Load() {
    kit_ = LoadLibraryW(kit_test::UnixPath(QZ_KIT_FILE).c_str());
    ASSERT_NE(kit_, nullptr);
    attach_ = reinterpret_cast<AttachFunction>(reinterpret_cast<void*>(GetProcAddress(kit_, "SkinH_AttachRes")));
    ASSERT_NE(attach_, nullptr);
  }
  // As the program unloads it: the shutdown call first, then FreeLibrary.
  void Unload() {
    if (kit_ != nullptr) Shutdown();
    UnloadWithoutShutdown();
  }
  void Shutdown() {
    using ShutdownFunction = void(WINAPI*)();
    const auto shutdown =
        reinterpret_cast<ShutdownFunction>(reinterpret_cast<void*>(GetProcAddress(kit_, "SkinKitShutdown")));
    ASSERT_NE(shutdown, nullptr);
    shutdown();
    PumpMessages();
  }
  void UnloadWithoutShutdown() {
    if (kit_ != nullptr) FreeLibrary(kit_);
    kit_ = nullptr;
    PumpMessages();
  }
  int Attach(const std::vector<std::uint8_t>& bytes) {
    const int result = attach_(bytes.data(), static_cast<int>(bytes.size()), "", 0, 0, 0);
    PumpMessages();
    return result;
  }
  // A point of the label's background, left of where its text begins.
  COLORREF LabelBackground() const { return kit_test::PixelAt(row_.label, 1, 1); }

  BottomRow row_;
  std::vector<std::uint8_t> skin4_;
  HMODULE kit_ = nullptr;
  AttachFunction attach_ = nullptr;
};

TEST_F(KitOnWindow, EveryCompiledSkinIsPutOn) {
  const std::vector<std::wstring> skins = CompiledSkins();
  ASSERT_EQ(skins.size(), 58u);
  int checked_by_colour = 0;
  for (const std::wstring& file : skins) {
    const std::vector<std::uint8_t> bytes = kit_test::ReadFileBytes(file);
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    EXPECT_EQ(Attach(bytes), 1);
    if (const std::optional<COLORREF> expected = LabelBackgroundOf(bytes)) {
      EXPECT_PRED2(Near, LabelBackground(), *expected);
      ++checked_by_colour;
    }
  }
  EXPECT_GT(checked_by_colour, 20);
}

TEST_F(KitOnWindow, LabelStaysRedOverTheSkinsBackground) {
  ASSERT_EQ(Attach(skin4_), 1);
  EXPECT_PRED2(Near, LabelBackground(), *LabelBackgroundOf(skin4_));
  EXPECT_GT(kit_test::CountRedPixels(row_.label), 40);
}

TEST_F(KitOnWindow, SkinTheKitCannotReadIsRefusedAndThePreviousStaysOn) {
  ASSERT_EQ(Attach(skin4_), 1);
  const std::vector<std::uint8_t> cut(skin4_.begin(), skin4_.begin() + static_cast<long>(skin4_.size() / 2));
  std::vector<std::uint8_t> flipped = skin4_;  // its checksum no longer matches
  flipped[flipped.size() - 10] ^= 0x5A;
  const std::vector<std::uint8_t> not_a_skin(64, 0x20);
  for (const std::vector<std::uint8_t>* bad : {&cut, const_cast<const std::vector<std::uint8_t>*>(&flipped), &not_a_skin}) EXPECT_EQ(Attach(*bad), 0);
  EXPECT_EQ(attach_(nullptr, 100, "", 0, 0, 0), 0);
  EXPECT_EQ(attach_(skin4_.data(), 0, "", 0, 0, 0), 0);
  EXPECT_EQ(attach_(skin4_.data(), -1, "", 0, 0, 0), 0);
  PumpMessages();
  EXPECT_PRED2(Near, LabelBackground(), *LabelBackgroundOf(skin4_));
}

TEST_F(KitOnWindow, ALaterSkinReplacesTheOneBefore) {
  std::vector<std::uint8_t> other;
  for (int number = 1; number <= 58 && other.empty(); ++number) {
    std::vector<std::uint8_t> bytes = SkinNumber(number);
    const std::optional<COLORREF> background = LabelBackgroundOf(bytes);
    if (background && !Near(*background, *LabelBackgroundOf(skin4_))) other = std::move(bytes);
  }
  ASSERT_FALSE(other.empty());
  ASSERT_EQ(Attach(skin4_), 1);
  ASSERT_EQ(Attach(other), 1);
  EXPECT_PRED2(Near, LabelBackground(), *LabelBackgroundOf(other));
  // The frame fits the later skin's title bar.
  EXPECT_EQ(ClientInWindow(row_.window).top, 1 + TitleHeightOf(other));
}

TEST_F(KitOnWindow, WindowsMadeAfterTheSkinAreDressedToo) {
  ASSERT_EQ(Attach(skin4_), 1);
  HWND later = CreateWindowExW(0, L"STATIC", L"later", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 80, 100, 20, row_.window,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(later, nullptr);
  UpdateWindow(later);
  PumpMessages();
  EXPECT_PRED2(Near, kit_test::PixelAt(later, 99, 19), *LabelBackgroundOf(skin4_));
}

// A click on the X display, as a player's mouse makes it (xdotool, a Linux
// program Wine starts like any other): the dressed check box still checks
// itself, takes the focus and says so.
// Wine starts a Linux program but cannot wait for it: the click is known to
// have arrived when the check box changes.
bool ClickOnDisplay(int x, int y) {
  std::wstring command =
      L"Z:\\usr\\bin\\xdotool mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" click 1";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

LRESULT CheckStateAfterClick(HWND check_box, LRESULT before) {
  for (int wait = 0; wait < 100; ++wait) {  // up to ten seconds for the click to arrive
    PumpMessages();
    const LRESULT now = SendMessageW(check_box, BM_GETCHECK, 0, 0);
    if (now != before) return now;
  }
  return before;
}

TEST_F(KitOnWindow, DressedCheckBoxStillTogglesOnAClick) {
  ASSERT_EQ(Attach(skin4_), 1);
  RECT box{};
  GetWindowRect(row_.check_box, &box);
  for (LRESULT expected : {BST_CHECKED, BST_UNCHECKED}) {
    const LRESULT before = SendMessageW(row_.check_box, BM_GETCHECK, 0, 0);
    ASSERT_TRUE(ClickOnDisplay(box.left + 6, (box.top + box.bottom) / 2));
    EXPECT_EQ(CheckStateAfterClick(row_.check_box, before), expected);
  }
  EXPECT_EQ(GetFocus(), row_.check_box);
}

TEST_F(KitOnWindow, UnloadingLeavesNoObjectAndThePlainLookBack) {
  SendMessageW(row_.check_box, BM_SETCHECK, BST_CHECKED, 0);
  ASSERT_EQ(Attach(skin4_), 1);
  Unload();
  const DWORD gdi_before = kit_test::GdiObjectCount();
  ASSERT_GT(gdi_before, 0u);
  Load();
  ASSERT_EQ(Attach(skin4_), 1);
  SendMessageW(row_.check_box, BM_SETCHECK, BST_UNCHECKED, 0);
  PumpMessages();
  SendMessageW(row_.check_box, BM_SETCHECK, BST_CHECKED, 0);
  PumpMessages();
  // The frame's work: the close button pointed at, pressed, let go off it,
  // the whole frame painted again, the window menu fetched.
  RECT outer{};
  GetWindowRect(row_.window, &outer);
  const LPARAM on_close = MAKELPARAM(outer.right - 17, outer.top + 16);
  SendMessageW(row_.window, WM_NCMOUSEMOVE, HTCLOSE, on_close);
  SendMessageW(row_.window, WM_NCLBUTTONDOWN, HTCLOSE, on_close);
  SendMessageW(row_.window, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  SendMessageW(row_.window, WM_NCMOUSELEAVE, 0, 0);
  RedrawWindow(row_.window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  PumpMessages();
  ASSERT_TRUE(IsWindow(row_.window));
  ASSERT_GT(kit_test::GdiObjectCount(), gdi_before + 5);  // the skin's pictures and fonts
  Unload();
  EXPECT_EQ(kit_test::GdiObjectCount(), gdi_before);
  // Wine counts no USER objects: a hook or subclass left behind is caught
  // instead by its call into the unloaded library here.
  HWND later = CreateWindowExW(0, L"BUTTON", L"later", WS_CHILD | WS_VISIBLE, 300, 80, 60, 20, row_.window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(later, nullptr);
  RedrawWindow(row_.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  EXPECT_EQ(LabelBackground(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(SendMessageW(row_.check_box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetCapture(), nullptr);
  // The system's own frame again: its caption is where the kit's close button was.
  EXPECT_NE(SendMessageW(row_.window, WM_NCHITTEST, 0, on_close), HTNOWHERE);
  RECT client{};
  GetClientRect(row_.window, &client);
  EXPECT_NE(client.bottom, outer.bottom - outer.top - 2 - 30) << "the kit's client area stayed";
}


// The frame, read in window coordinates: where the system put the client
// area, what a hit test answers, what is on the screen.
RECT ClientInWindow(HWND window) {
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -outer.left, -outer.top);
  return client;
}

SIZE OuterSize(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

LRESULT HitAt(HWND window, int x, int y) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(outer.left + x, outer.top + y));
}

// Read from the screen, where the frame shows once Wine has handed what was
// painted on to the display (it does so as messages are handled).
COLORREF FramePixel(HWND window, int x, int y) {
  PumpMessages();
  RECT outer{};
  GetWindowRect(window, &outer);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, outer.left + x, outer.top + y);
  ReleaseDC(nullptr, screen);
  return colour;
}

COLORREF PaletteOf(const std::vector<std::uint8_t>& skin, const char* name) {
  const kit::ReadResult read = kit::ReadSkin(skin.data(), skin.size());
  const kit::Colour c = kit::PaletteColour(read.skin, name);
  return RGB(c.red, c.green, c.blue);
}

int TitleHeightOf(const std::vector<std::uint8_t>& skin) {
  return kit::Metric(kit::ReadSkin(skin.data(), skin.size()).skin, "title.height");
}

bool MenuHas(HMENU menu, UINT command) { return GetMenuState(menu, command, MF_BYCOMMAND) != static_cast<UINT>(-1); }

// The Linux title bar's places: buttons 24 wide and 22 high, 4 pixels in
// from each end of the bar, centred in its height.
struct TitleBarPlaces {
  int title_height;
  SIZE outer;
  RECT Close() const {
    const int top = 1 + (title_height - 22) / 2;
    return {outer.cx - 1 - 4 - 24, top, outer.cx - 1 - 4, top + 22};
  }
  RECT Icon() const {
    const int top = 1 + (title_height - 22) / 2;
    return {1 + 4, top, 1 + 4 + 24, top + 22};
  }
};

TEST_F(KitOnWindow, FrameKeepsTheOuterSizeAndPutsTheClientAreaBelowTheSkinsTitleBar) {
  const int title_height = TitleHeightOf(skin4_);
  for (const SIZE size : {SIZE{520, 200}, SIZE{1046, 700}}) {
    SetWindowPos(row_.window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT plain = ClientInWindow(row_.window);
    ASSERT_EQ(Attach(skin4_), 1);
    const SIZE outer = OuterSize(row_.window);
    EXPECT_EQ(outer.cx, size.cx);
    EXPECT_EQ(outer.cy, size.cy);
    const RECT client = ClientInWindow(row_.window);
    EXPECT_EQ(client.left, 1);
    EXPECT_EQ(client.top, 1 + title_height);
    EXPECT_EQ(client.right, size.cx - 1);
    EXPECT_EQ(client.bottom, size.cy - 1);
    // The controls keep their places in the client area.
    RECT button{};
    GetWindowRect(row_.button, &button);
    MapWindowPoints(nullptr, row_.window, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left, 8);
    EXPECT_EQ(button.top, 40);
    Unload();
    const RECT after = ClientInWindow(row_.window);
    EXPECT_TRUE(EqualRect(&plain, &after)) << "the system's frame did not come back";
    Load();
  }
}

// A window laid out for a denser screen (or fitted down to a small one) gets
// a frame of the same proportions: border, title bar and its buttons grow by
// the factor its fonts grow by.
TEST_F(KitOnWindow, FrameAndItsButtonsScaleWithTheWindowsLayoutDpi) {
  SendMessageW(row_.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
  const int title_height = TitleHeightOf(skin4_);
  for (const int dpi : {96, 120, 144, 130}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    rt::SetLayoutDpi(row_.window, dpi);
    ASSERT_EQ(Attach(skin4_), 1);
    const SIZE outer = OuterSize(row_.window);
    const int border = rt::AtDpi(1, dpi);
    const RECT client = ClientInWindow(row_.window);
    EXPECT_EQ(client.left, border);
    EXPECT_EQ(client.top, border + rt::AtDpi(title_height, dpi));
    EXPECT_EQ(client.right, outer.cx - border);
    EXPECT_EQ(client.bottom, outer.cy - border);
    // The close button: 24 x 22 at 96 DPI, 4 pixels in from the bar's end.
    const int right = outer.cx - border - rt::AtDpi(4, dpi), width = rt::AtDpi(24, dpi);
    const int height = rt::AtDpi(22, dpi), top = border + (rt::AtDpi(title_height, dpi) - height) / 2;
    EXPECT_EQ(HitAt(row_.window, right - 1, top + height - 1), HTCLOSE);
    EXPECT_EQ(HitAt(row_.window, right - width, top), HTCLOSE);
    EXPECT_EQ(HitAt(row_.window, right - width - 1, top), HTCAPTION);
    EXPECT_EQ(HitAt(row_.window, right, top), HTCAPTION);
    // The window-menu button at the other end, as large.
    const int icon_left = border + rt::AtDpi(4, dpi);
    EXPECT_EQ(HitAt(row_.window, icon_left, top), HTSYSMENU);
    EXPECT_EQ(HitAt(row_.window, icon_left + width - 1, top + height - 1), HTSYSMENU);
    EXPECT_EQ(HitAt(row_.window, icon_left + width, top), HTCAPTION);
    Unload();
    Load();
  }
}

TEST_F(KitOnWindow, HitTestsFindTheTitleBarsPartsAndTheBorder) {
  SendMessageW(row_.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
  ASSERT_EQ(Attach(skin4_), 1);
  const TitleBarPlaces bar{TitleHeightOf(skin4_), OuterSize(row_.window)};
  const RECT close = bar.Close(), icon = bar.Icon();
  const int middle = 1 + bar.title_height / 2;
  struct Case {
    const char* where;
    int x, y;
    LRESULT hit;
  };
  const Case cases[] = {
      {"title bar", bar.outer.cx / 2, middle, HTCAPTION},
      {"title bar left of the close button", close.left - 1, middle, HTCAPTION},
      {"close button", (close.left + close.right) / 2, middle, HTCLOSE},
      {"close button's corner", close.right - 1, close.bottom - 1, HTCLOSE},
      {"window-menu button", (icon.left + icon.right) / 2, middle, HTSYSMENU},
      {"top border", bar.outer.cx / 2, 0, HTBORDER},
      {"left border", 0, 100, HTBORDER},
      {"right border", bar.outer.cx - 1, 100, HTBORDER},
      {"bottom border", 100, bar.outer.cy - 1, HTBORDER},
      {"client area", 100, 1 + bar.title_height, HTCLIENT},
      {"outside", bar.outer.cx + 5, middle, HTNOWHERE},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(row_.window, c.x, c.y), c.hit) << c.where;
}

TEST_F(KitOnWindow, FrameAndTitleBarWearTheSkin) {
  ASSERT_EQ(Attach(skin4_), 1);
  const SIZE outer = OuterSize(row_.window);
  const COLORREF border = PaletteOf(skin4_, "frame.border");
  for (const POINT p : {POINT{0, 0}, POINT{0, outer.cy / 2}, POINT{outer.cx - 1, outer.cy - 1}, POINT{outer.cx / 2, outer.cy - 1}})
    EXPECT_PRED2(Near, FramePixel(row_.window, p.x, p.y), border) << p.x << "," << p.y;
  // The skin's title picture ends in a cyan rule on its last row.
  EXPECT_PRED2(Near, FramePixel(row_.window, 40, TitleHeightOf(skin4_)), RGB(0x2f, 0xa3, 0xcf));
  const COLORREF title = FramePixel(row_.window, 40, 10);
  EXPECT_NE(title, GetSysColor(COLOR_ACTIVECAPTION));
  // The system draws its caption at once on a new title or icon, and when the
  // window is deactivated: the skin's stays.
  SetWindowTextW(row_.window, L"another title");
  EXPECT_EQ(FramePixel(row_.window, 40, 10), title);
  SendMessageW(row_.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
  SendMessageW(row_.window, WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(FramePixel(row_.window, 40, 10), title);
  EXPECT_PRED2(Near, FramePixel(row_.window, 0, 0), border);
}

TEST_F(KitOnWindow, CloseButtonLightsUpWhenPointedAtAndPressedAndClosesOnRelease) {
  ASSERT_EQ(Attach(skin4_), 1);
  const TitleBarPlaces bar{TitleHeightOf(skin4_), OuterSize(row_.window)};
  const RECT close = bar.Close();
  // Left of the cross, clear of the rounded corners.
  const POINT face{close.left + 4, (close.top + close.bottom) / 2};
  const COLORREF normal = FramePixel(row_.window, face.x, face.y);
  RECT outer{};
  GetWindowRect(row_.window, &outer);
  const LPARAM on_close = MAKELPARAM(outer.left + face.x, outer.top + face.y);

  SendMessageW(row_.window, WM_NCMOUSEMOVE, HTCLOSE, on_close);
  EXPECT_PRED2(Near, FramePixel(row_.window, face.x, face.y), PaletteOf(skin4_, "close.hover"));
  SendMessageW(row_.window, WM_NCLBUTTONDOWN, HTCLOSE, on_close);
  EXPECT_PRED2(Near, FramePixel(row_.window, face.x, face.y), PaletteOf(skin4_, "close.pressed"));
  EXPECT_EQ(GetCapture(), row_.window);
  // Dragged off and let go: nothing closes, the press is forgotten.
  SendMessageW(row_.window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
  EXPECT_NE(FramePixel(row_.window, face.x, face.y), PaletteOf(skin4_, "close.pressed"));
  SendMessageW(row_.window, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  PumpMessages();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(IsWindow(row_.window));
  SendMessageW(row_.window, WM_NCMOUSELEAVE, 0, 0);
  EXPECT_EQ(FramePixel(row_.window, face.x, face.y), normal);
  // Pressed and let go on the button: the window is closed.
  SendMessageW(row_.window, WM_NCLBUTTONDOWN, HTCLOSE, on_close);
  POINT in_client{outer.left + face.x, outer.top + face.y};
  ScreenToClient(row_.window, &in_client);
  SendMessageW(row_.window, WM_LBUTTONUP, 0, MAKELPARAM(in_client.x, in_client.y));
  PumpMessages();
  EXPECT_FALSE(IsWindow(row_.window));
}

TEST_F(KitOnWindow, WindowMenuOffersMoveAndCloseOnlyAndIsTheSystemsAgainAfterUnload) {
  ASSERT_EQ(Attach(skin4_), 1);
  HMENU menu = GetSystemMenu(row_.window, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(MenuHas(menu, SC_MOVE));
  EXPECT_TRUE(MenuHas(menu, SC_CLOSE));
  for (UINT gone : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) EXPECT_FALSE(MenuHas(menu, gone)) << gone;
  Unload();
  EXPECT_TRUE(MenuHas(GetSystemMenu(row_.window, FALSE), SC_MINIMIZE));
}

// The shutdown call does the frame's work (menu, frame, repaint) while the
// kit is still loaded, on the caller's thread.
TEST_F(KitOnWindow, TheShutdownCallGivesThePlainLookAndMenuBackBeforeTheUnload) {
  const COLORREF plain = LabelBackground();
  ASSERT_EQ(Attach(skin4_), 1);
  ASSERT_FALSE(MenuHas(GetSystemMenu(row_.window, FALSE), SC_MINIMIZE));
  Shutdown();
  EXPECT_TRUE(MenuHas(GetSystemMenu(row_.window, FALSE), SC_MINIMIZE));
  EXPECT_PRED2(Near, LabelBackground(), plain);
}

// A program that unloads the kit without the shutdown call: under the loader
// lock the kit only takes off what would call into it once it is gone (its
// hook, its subclasses); the window menu, which the frame's work would give
// back, stays as it was. The window goes on working.
TEST_F(KitOnWindow, UnloadingWithoutTheShutdownCallOnlyLetsGoOfTheWindows) {
  ASSERT_EQ(Attach(skin4_), 1);
  UnloadWithoutShutdown();
  EXPECT_FALSE(MenuHas(GetSystemMenu(row_.window, FALSE), SC_MINIMIZE)) << "frame work done under the loader lock";
  RECT outer{};
  GetWindowRect(row_.window, &outer);
  SendMessageW(row_.window, WM_NCMOUSEMOVE, HTCLOSE, MAKELPARAM(outer.right - 17, outer.top + 16));
  RedrawWindow(row_.window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  SendMessageW(row_.check_box, BM_SETCHECK, BST_UNCHECKED, 0);
  HWND later = CreateWindowExW(0, L"BUTTON", L"later", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, row_.window, nullptr,
                               nullptr, nullptr);
  PumpMessages();
  EXPECT_NE(later, nullptr);
  EXPECT_TRUE(IsWindow(row_.window));
}

TEST_F(KitOnWindow, MessageBoxMadeAfterTheSkinWearsItsFrame) {
  ASSERT_EQ(Attach(skin4_), 1);
  // The box is modal: it is read from a timer on this thread, then closed.
  struct Seen {
    bool found = false;
    COLORREF corner = 0;
    LRESULT hit_on_title = HTNOWHERE;
    bool icon_found = false;  // Wine's box keeps its icon control, empty, shown
    COLORREF on_icon = 0, beside_icon = 0;
  };
  static Seen seen;
  seen = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = FindWindowW(L"#32770", L"kit box");
    if (box == nullptr) return;
    seen.found = true;
    seen.corner = FramePixel(box, 0, 0);
    const RECT client = ClientInWindow(box);
    seen.hit_on_title = HitAt(box, (client.left + client.right) / 2, client.top / 2);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(child)) continue;
      RECT icon{};
      GetWindowRect(child, &icon);
      RECT outer{};
      GetWindowRect(box, &outer);
      const int y = (icon.top + icon.bottom) / 2 - outer.top;
      seen.icon_found = true;
      seen.on_icon = FramePixel(box, (icon.left + icon.right) / 2 - outer.left, y);
      seen.beside_icon = FramePixel(box, icon.right + 20 - outer.left, y);
    }
    PostMessageW(box, WM_CLOSE, 0, 0);
  });
  ASSERT_NE(timer, 0u);
  MessageBoxW(row_.window, L"text", L"kit box", MB_OK);
  ASSERT_TRUE(seen.found);
  EXPECT_PRED2(Near, seen.corner, PaletteOf(skin4_, "frame.border"));
  EXPECT_EQ(seen.hit_on_title, HTCAPTION);
  ASSERT_TRUE(seen.icon_found);
  EXPECT_PRED2(Near, seen.on_icon, seen.beside_icon) << "the empty icon control shows the system's colour";
}

// What the kit paints for `control` as it stands, through WM_PRINTCLIENT into
// a bitmap of the control's size, row by row.
std::vector<COLORREF> Painted(HWND control, SIZE size) {
  std::vector<COLORREF> pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory != nullptr && bitmap != nullptr) {
    const HGDIOBJ before = SelectObject(memory, bitmap);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    pixels.assign(words, words + static_cast<std::size_t>(size.cx) * size.cy);
    SelectObject(memory, before);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The box round every pixel that differs between two pictures of one size.
struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right < left ? 0 : right - left + 1; }
  int Height() const { return bottom < top ? 0 : bottom - top + 1; }
};

Extent Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, SIZE size) {
  Extent extent;
  if (a.size() != b.size() || a.size() != static_cast<std::size_t>(size.cx) * size.cy) return extent;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      if (a[static_cast<std::size_t>(y) * size.cx + x] == b[static_cast<std::size_t>(y) * size.cx + x]) continue;
      extent = {std::min(extent.left, x), std::min(extent.top, y), std::max(extent.right, x), std::max(extent.bottom, y)};
    }
  return extent;
}

// A control's caption: what its text adds to its face.
Extent CaptionOf(HWND control, SIZE size) {
  SetWindowTextW(control, L"修改金钱9999");
  const std::vector<COLORREF> with_text = Painted(control, size);
  SetWindowTextW(control, L"");
  const std::vector<COLORREF> without = Painted(control, size);
  return Differences(with_text, without, size);
}

// A check box's mark: what checking it changes.
Extent CheckMarkOf(HWND check_box, SIZE size) {
  SendMessageW(check_box, BM_SETCHECK, BST_CHECKED, 0);
  const std::vector<COLORREF> checked = Painted(check_box, size);
  SendMessageW(check_box, BM_SETCHECK, BST_UNCHECKED, 0);
  const std::vector<COLORREF> unchecked = Painted(check_box, size);
  return Differences(checked, unchecked, size);
}

// In a window laid out at 150 % the controls' captions (in the skin's body
// font) and the check mark are half as large again as at 96 DPI: the
// window's layout DPI reaches each control's painting, and the skin's font
// is made at it.
TEST_F(KitOnWindow, CaptionsAndCheckMarksScaleWithTheWindowsLayoutDpi) {
  ASSERT_EQ(Attach(skin4_), 1);
  const SIZE size{260, 60};
  for (HWND control : {row_.button, row_.check_box})
    SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const auto at_dpi = [&](int dpi, auto&& measure, HWND control) {
    rt::SetLayoutDpi(row_.window, dpi);
    return measure(control, size);
  };
  for (HWND control : {row_.button, row_.check_box}) {
    SCOPED_TRACE(control == row_.button ? "push button" : "check box");
    const Extent small = at_dpi(96, CaptionOf, control), large = at_dpi(144, CaptionOf, control);
    ASSERT_GT(small.Width(), 30) << "no caption was drawn";
    EXPECT_NEAR(static_cast<double>(large.Width()) / small.Width(), 1.5, 0.15)
        << small.Width() << " pixels wide at 96 DPI, " << large.Width() << " at 144";
    EXPECT_NEAR(static_cast<double>(large.Height()) / small.Height(), 1.5, 0.25)
        << small.Height() << " pixels high at 96 DPI, " << large.Height() << " at 144";
  }
  const Extent small = at_dpi(96, CheckMarkOf, row_.check_box), large = at_dpi(144, CheckMarkOf, row_.check_box);
  ASSERT_GT(small.Width(), 4) << "checking drew no mark";
  EXPECT_NEAR(static_cast<double>(large.Width()) / small.Width(), 1.5, 0.2)
      << small.Width() << " pixels wide at 96 DPI, " << large.Width() << " at 144";
  EXPECT_NEAR(static_cast<double>(large.Height()) / small.Height(), 1.5, 0.2)
      << small.Height() << " pixels high at 96 DPI, " << large.Height() << " at 144";
}

}  // namespace
