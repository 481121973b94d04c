// The main window as the description makes it, read back through the system:
// a hidden window in this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "box_closer.h"
#include "runtime/runtime.h"
#include "runtime/start_position.h"
#include "runtime/window_description.h"
#include "runtime/windows/window_builder.h"

namespace {

using rt::ControlKind;

// The program's own window, its texts in code page 936.
rt::WindowDescription MainWindowLike() {
  // Titles and control texts are escaped bytes, so the encoding of the source file can't alter
  // them. The check box text is split before 9999 because a hex escape takes in every hex digit
  // after it. The browser is deliberately wider (1064) than the window (1046); the test of the cut
  // right edge depends on that.
  return {
      .title = "\xC7\xE0\xD7\xA9\xD2\xB9\xBA\xBD\xD0\xDE\xB8\xC4\xC6\xF7",  // 青砖夜航修改器
      .outer_width = 1046,
      .outer_height = 700,
      .icon_image = {},
      .controls =
          {
              {ControlKind::Label, "标签1", 736, 640, 264, 24, "\xB8\xA8\xD6\xFA&\xB3\xD0\xC5\xB5", false},  // 辅助&承诺
              {ControlKind::CheckBox, "选择框1", 240, 640, 96, 24, "\xD0\xDE\xB8\xC4\xBD\xF0\xC7\xAE" "9999", true},
              {ControlKind::Button, "按钮1", 8, 640, 72, 24, "\xCB\xA2\xD0\xC2\xCD\xF8\xD2\xB3", true},  // 刷新网页
              {ControlKind::WebBrowser, "超文本浏览框1", 0, 0, 1064, 632, "http://127.0.0.1/flash/100897.htm", true},
          },
      .on_created = nullptr,
  };
}

// What the system should report for one control. `place` holds edges, not sizes: the button at x 8
// with width 72 has its right edge at 80.
struct ExpectedControl {
  const wchar_t* window_class;
  const wchar_t* text;
  const wchar_t* name;
  RECT place;  // client-area pixels
  bool tab_stop;
};

// Same order as the controls in MainWindowLike, the first on top. The tests pass indexes into this
// list to Child and NthChild.
const std::vector<ExpectedControl> kExpectedFromTheTop = {
    {L"Static", L"辅助&承诺", L"标签1", {736, 640, 1000, 664}, false},
    {L"Button", L"修改金钱9999", L"选择框1", {240, 640, 336, 664}, true},
    {L"Button", L"刷新网页", L"按钮1", {8, 640, 80, 664}, true},
    {L"QingzhuanWebArea", L"网页", L"超文本浏览框1", {0, 0, 1064, 632}, true},
};

// GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so index 0 is the top. An
// index past the last child gives null.
HWND NthChild(HWND window, std::size_t index) {
  HWND child = GetWindow(window, GW_CHILD);
  for (std::size_t i = 0; i < index && child != nullptr; ++i) child = GetWindow(child, GW_HWNDNEXT);
  return child;
}

class BuiltWindow : public testing::Test {
 protected:
  void SetUp() override { window_ = rt::BuildWindow(MainWindowLike()); }
  void TearDown() override {
    // A test may already have closed the window, and only a live handle is to be destroyed.
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  std::vector<HWND> ChildrenFromTheTop() const {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      children.push_back(child);
    return children;
  }

  HWND Child(std::size_t index) const { return NthChild(window_, index); }

  HWND window_ = nullptr;
};

// The buffer starts zeroed, so a failed call gives an empty string; a class name longer than 63
// characters would be cut.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

RECT PlaceInParent(HWND child) {
  RECT place;
  GetWindowRect(child, &place);
  // Converts from the screen (null) to the parent's client area. A RECT is passed as two points,
  // its top left and bottom right corners.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

TEST_F(BuiltWindow, HasTheOuterSizeAndPlaceOfTheDescriptionAndStaysHidden) {
  RECT outer;
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.right - outer.left, 1046);
  EXPECT_EQ(outer.bottom - outer.top, 700);
  // The expected origin is worked out from the real screen, so the test holds at any resolution.
  const rt::Point centred = rt::CentredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 1046, 700);
  EXPECT_EQ(outer.left, centred.x);
  EXPECT_EQ(outer.top, centred.y);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(TextOf(window_), L"青砖夜航修改器");
}

// As the program's window on a screen of 1024 x 768: partly off the screen,
// its size whole.
TEST(BuildWindow, KeepsItsSizeAndANegativeOriginWhenLargerThanTheScreen) {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  rt::WindowDescription description = MainWindowLike();
  // Centring halves the difference between screen and window: 22 pixels too wide gives a left edge
  // of -11, 50 too high gives a top of -25, whatever the screen's size.
  description.outer_width = screen_width + 22;
  description.outer_height = screen_height + 50;
  HWND window = rt::BuildWindow(description);
  RECT outer;
  GetWindowRect(window, &outer);
  // No fixture owns this window. Its rectangle is already copied, so it can go before the checks.
  DestroyWindow(window);
  EXPECT_EQ(outer.left, -11);
  EXPECT_EQ(outer.top, -25);
  EXPECT_EQ(outer.right - outer.left, screen_width + 22);
  EXPECT_EQ(outer.bottom - outer.top, screen_height + 50);
}

TEST_F(BuiltWindow, HasAFixedFrameWithOnlyTheCloseButtonAndNoOwner) {
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  // WS_CAPTION is made of two bits, so the masked value is compared with the whole mask rather
  // than tested for non-zero.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD | WS_POPUP), 0);
  const LONG_PTR extended = GetWindowLongPtrW(window_, GWL_EXSTYLE);
  EXPECT_EQ(extended & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), 0);
  EXPECT_EQ(GetWindow(window_, GW_OWNER), nullptr);
  // A class may carry a system colour's index plus one in place of a brush handle; that is the
  // form expected here.
  EXPECT_EQ(GetClassLongPtrW(window_, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
}

std::vector<int> IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  const bool colour = info.hbmColor != nullptr;
  GetObjectW(colour ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return {bitmap.bmWidth, colour ? bitmap.bmHeight : bitmap.bmHeight / 2};  // a mask alone is twice as high
}

// The title bar shows the small icon, the taskbar and Alt+Tab the large one,
// each at the size the system asks for at its DPI. Read in this process:
// Wine describes neither another process's window class nor its icons.
TEST_F(BuiltWindow, CarriesTheProgramsIconAtTheSystemsSmallAndLargeSizes) {
  const auto small = reinterpret_cast<HICON>(GetClassLongPtrW(window_, GCLP_HICONSM));
  const auto large = reinterpret_cast<HICON>(GetClassLongPtrW(window_, GCLP_HICON));
  ASSERT_NE(small, nullptr) << "the program's icon was not loaded";
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(IconSize(small), (std::vector<int>{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}));
  EXPECT_EQ(IconSize(large), (std::vector<int>{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}));
}

TEST_F(BuiltWindow, HoldsTheControlsInTheDescribedStackingOrderAndPlaces) {
  const std::vector<HWND> children = ChildrenFromTheTop();
  // ASSERT, because the loop below uses one index for both lists.
  ASSERT_EQ(children.size(), kExpectedFromTheTop.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ExpectedControl& expected = kExpectedFromTheTop[i];
    HWND child = children[i];
    SCOPED_TRACE(testing::Message() << "control " << i);
    EXPECT_EQ(ClassOf(child), expected.window_class);
    EXPECT_EQ(TextOf(child), expected.text);
    EXPECT_EQ(rt::ControlName(child), expected.name);
    const RECT place = PlaceInParent(child);
    EXPECT_EQ(place.left, expected.place.left);
    EXPECT_EQ(place.top, expected.place.top);
    EXPECT_EQ(place.right, expected.place.right);
    EXPECT_EQ(place.bottom, expected.place.bottom);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & WS_CHILD);
    // The masked style is a bit value, so it is turned into a bool before it is compared.
    EXPECT_EQ((style & WS_TABSTOP) != 0, expected.tab_stop);
    if (ClassOf(child) != L"QingzhuanWebArea") {  // the panel draws no text to keep a font for
      // The system's GUI font, made at the layout's DPI: at 96 DPI the stock one's face and size.
      LOGFONTW font{}, stock{};
      const auto handle = reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0));
      // GetObjectW returns the number of bytes stored. A control that was never given a font
      // answers WM_GETFONT with null, which stops the test here instead of comparing an empty
      // font.
      ASSERT_EQ(GetObjectW(handle, sizeof font, &font), static_cast<int>(sizeof font));
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
      EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(stock.lfFaceName));
      EXPECT_EQ(font.lfHeight, stock.lfHeight);
      EXPECT_EQ(font.lfWeight, stock.lfWeight);
    }
  }
}

TEST_F(BuiltWindow, GivesEachKindItsStandardControl) {
  const LONG_PTR label = GetWindowLongPtrW(Child(0), GWL_STYLE);
  // SS_LEFT is 0 and has no bit to test for, so the type field is masked out and compared.
  EXPECT_EQ(label & SS_TYPEMASK, SS_LEFT);
  EXPECT_TRUE(label & SS_CENTERIMAGE) << "one line, vertically centred";
  EXPECT_TRUE(label & SS_NOPREFIX) << "an ampersand is shown as it is";
  EXPECT_EQ(GetWindowLongPtrW(Child(1), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(SendMessageW(Child(1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(GetWindowLongPtrW(Child(2), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "not the default button";
}

TEST_F(BuiltWindow, CutsTheBrowserAtTheClientAreasRightEdge) {
  RECT client;
  GetClientRect(window_, &client);
  // The described right edge of the browser is 1064, so a narrower client area means that it is
  // cut. The bottom row ends at 640 + 24 = 664.
  EXPECT_LT(client.right, 1064);
  EXPECT_GT(client.bottom, 664) << "the bottom row lies inside the client area";
}

struct Colours {
  COLORREF text;
  int background_mode;
  HBRUSH brush;
};

// Plays the part of a control about to paint: the parent gets WM_CTLCOLORSTATIC with a device
// context and answers with a brush. The context starts with the colour (1, 2, 3) and an opaque
// background, so a handler that sets nothing is noticed.
Colours ColoursAskedFor(HWND window, HWND control) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkMode(dc, OPAQUE);
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  const Colours colours{GetTextColor(dc), GetBkMode(dc), brush};
  DeleteDC(dc);
  return colours;
}

TEST_F(BuiltWindow, DrawsTheLabelRedAndTransparentOnTheButtonFace) {
  const Colours label = ColoursAskedFor(window_, Child(0));
  EXPECT_EQ(label.text, RGB(255, 0, 0));
  EXPECT_EQ(label.background_mode, TRANSPARENT);
  // GetSysColorBrush returns a brush the system owns and shares, so the handles can be compared.
  EXPECT_EQ(label.brush, GetSysColorBrush(COLOR_BTNFACE));
}

// A check box asks for its colours with WM_CTLCOLORSTATIC too, so the parent has to tell it from
// the label.
TEST_F(BuiltWindow, LeavesTheCheckBoxTextBlack) {
  const Colours check_box = ColoursAskedFor(window_, Child(1));
  EXPECT_EQ(check_box.text, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_NE(check_box.text, RGB(255, 0, 0));
}

// The keys are posted, not sent, so that they pass through the message queue that
// ProcessPendingEvents empties. In the key-up message, bits 30 and 31 say that the key was down
// and is now being released.
void PressOn(HWND control, WPARAM key) {
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
  rt::ProcessPendingEvents();
}

TEST_F(BuiltWindow, ClosesOnEscapeFromAnyOfItsControls) {
  for (std::size_t i = 0; i < kExpectedFromTheTop.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "control " << i);
    // Escape destroys the window, so each round builds its own; the fixture's window is left for
    // TearDown.
    HWND window = rt::BuildWindow(MainWindowLike());
    PressOn(NthChild(window, i), VK_ESCAPE);
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(BuiltWindow, StaysOpenOnEnterAndF1) {
  PressOn(Child(2), VK_RETURN);
  PressOn(Child(1), VK_RETURN);
  PressOn(Child(2), VK_F1);
  EXPECT_TRUE(IsWindow(window_));
}

// Body of the death test. The box closer is started first, because nothing after BuildWindow runs
// if that call ends the process. Should it return, exit code 0 differs from the expected -1 and
// the test fails.
[[noreturn]] void BuildAControlOfNoKnownKind() {
  test_support::CloseTheErrorBoxWhenItComes();
  rt::WindowDescription description = MainWindowLike();
  description.controls.push_back({static_cast<ControlKind>(99), "怪控件", 0, 0, 10, 10, "", false});
  rt::BuildWindow(description);
  std::exit(0);
}

// The player is told in plain words; the control's own name is no help to them.
TEST(BuildWindow, AControlThatCannotBeMadeIsFatal) {
  EXPECT_EXIT(BuildAControlOfNoKnownKind(), testing::ExitedWithCode(-1), "qingzhuan: 游戏窗口没能完整打开");
}

// What a skin put on before the window is made sees: the window is dressed
// as it is made (a CBT hook, as the kit's) and fits its frame at the first
// WM_NCCALCSIZE. The layout's DPI must be on the window by then: when the
// window keeps its size after, nothing fits the frame again.
struct FirstFrameFit {
  static inline WNDPROC original = nullptr;
  static inline bool seen = false;
  static inline HANDLE layout_dpi = nullptr;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCALCSIZE && !seen) {
      seen = true;
      layout_dpi = GetPropW(window, L"QingzhuanLayoutDpi");
    }
    return CallWindowProcW(original, window, message, wparam, lparam);
  }
  static LRESULT CALLBACK OnCreation(int code, WPARAM wparam, LPARAM lparam) {
    const auto window = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_CREATEWND && original == nullptr && rt::IsDescribedWindow(window))
      original = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
};

TEST(BuildWindow, KnowsItsLayoutDpiBeforeItsFrameIsFirstFitted) {
  HHOOK hook = SetWindowsHookExW(WH_CBT, &FirstFrameFit::OnCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  HWND window = rt::BuildWindow(MainWindowLike());
  UnhookWindowsHookEx(hook);
  const int kept = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, L"QingzhuanLayoutDpi")));
  DestroyWindow(window);
  ASSERT_NE(FirstFrameFit::original, nullptr) << "the window was not seen as it was made";
  ASSERT_TRUE(FirstFrameFit::seen);
  EXPECT_NE(FirstFrameFit::layout_dpi, nullptr) << "the frame was first fitted before the layout's DPI was known";
  EXPECT_EQ(static_cast<int>(reinterpret_cast<INT_PTR>(FirstFrameFit::layout_dpi)), kept);
  EXPECT_GE(kept, 96);
}

}  // namespace
