// The focus moving on from a control that held it inside itself (the
// browser control's page), in a window of this process made for each test.
#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/windows/tab_order.h"

namespace {

class TabOrder : public testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"tab order", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND Child(const wchar_t* window_class, const wchar_t* text, DWORD style) {
    return CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 24, window_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  HWND window_ = nullptr;
};

// From the top of the stacking order down: a button, a label, a disabled
// button, an edit field with text, and the page's panel last.
TEST_F(TabOrder, GoesRoundFromTheLastStopAndBackToTheOneBefore) {
  HWND first = Child(L"BUTTON", L"first", BS_PUSHBUTTON | WS_TABSTOP);
  Child(L"STATIC", L"label", 0);
  HWND disabled = Child(L"BUTTON", L"disabled", BS_PUSHBUTTON | WS_TABSTOP);
  EnableWindow(disabled, FALSE);
  HWND edit = Child(L"EDIT", L"typed", WS_TABSTOP | ES_AUTOHSCROLL);
  HWND panel = Child(L"STATIC", L"", WS_TABSTOP);

  SetFocus(panel);
  EXPECT_TRUE(rt::FocusNextTabStop(panel, false));
  EXPECT_EQ(GetFocus(), first);

  SetFocus(panel);
  EXPECT_TRUE(rt::FocusNextTabStop(panel, true));
  EXPECT_EQ(GetFocus(), edit);
  DWORD start = 1, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u) << "the edit field's text was not selected, as Tab selects it";
}

TEST_F(TabOrder, TheOnlyStopKeepsTheFocus) {
  Child(L"STATIC", L"label", 0);
  HWND panel = Child(L"STATIC", L"", WS_TABSTOP);
  SetFocus(panel);
  for (bool backwards : {false, true}) {
    EXPECT_FALSE(rt::FocusNextTabStop(panel, backwards));
    EXPECT_EQ(GetFocus(), panel);
  }
}

TEST_F(TabOrder, FocusGivenWithoutTheTabKeyIsNoTab) {
  EXPECT_EQ(rt::HowFocusArrives(), rt::FocusArrival::Other);
}

}  // namespace
