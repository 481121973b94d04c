#include "winapi/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/box_watcher.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// 发现官网出新版本啦！点击确定下载最新版！ in code page 936, and as the box shows it.
constexpr char kNotice[] =
    "\xB7\xA2\xCF\xD6\xB9\xD9\xCD\xF8\xB3\xF6\xD0\xC2\xB0\xE6\xB1\xBE\xC0\xB2\xA3\xA1"
    "\xB5\xE3\xBB\xF7\xC8\xB7\xB6\xA8\xCF\xC2\xD4\xD8\xD7\xEE\xD0\xC2\xB0\xE6\xA3\xA1";
constexpr wchar_t kNoticeShown[] =
    L"\u53D1\u73B0\u5B98\u7F51\u51FA\u65B0\u7248\u672C\u5566\uFF01\u70B9\u51FB\u786E\u5B9A\u4E0B\u8F7D\u6700\u65B0"
    L"\u7248\uFF01";

constexpr milliseconds kPatience{60000};
// The notice's time, and how much later than its time a box may close (as
// the Linux program's box is held to): a box up for twice its time fails.
constexpr milliseconds kNoticeTime{5000};
constexpr milliseconds kLateBy{3000};

TEST(MessageBox, ClosesItselfItsTimeAfterItAppeared) {
  auto watcher = WatchForBox(BoxAction::LeaveOpen, kPatience);
  const auto started = Clock::now();
  const int result = MessageBoxTimeoutA(nullptr, kNotice, "", MB_OK, 0, static_cast<DWORD>(kNoticeTime.count()));
  const auto ended = Clock::now();
  EXPECT_EQ(result, IDTIMEOUT);
  const SeenBox seen = watcher.get();
  ASSERT_TRUE(seen.found);
  EXPECT_GE(ended - started, kNoticeTime);
  EXPECT_LT(ended - seen.found_at, kNoticeTime + kLateBy);
  EXPECT_EQ(seen.text, kNoticeShown);
  EXPECT_EQ(seen.caption, L"");
  EXPECT_TRUE(seen.topmost);
}

TEST(MessageBox, OkPressedEndsItAtOnce) {
  auto watcher = WatchForBox(BoxAction::PressOk, kPatience);
  const auto started = Clock::now();
  const int result = MessageBoxTimeoutA(nullptr, "Pressed", "Caption", MB_OK, 0, 120000);
  EXPECT_EQ(result, IDOK);
  EXPECT_LT(Clock::now() - started, milliseconds(60000));
  const SeenBox seen = watcher.get();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, L"Pressed");
  EXPECT_EQ(seen.caption, L"Caption");
}

// An absent caption is an empty title bar too, not the system's "Error".
TEST(MessageBox, AbsentCaptionLeavesTheTitleBarEmpty) {
  auto watcher = WatchForBox(BoxAction::LeaveOpen, kPatience);
  EXPECT_EQ(MessageBoxTimeoutA(nullptr, "Untitled", nullptr, MB_OK, 0, 300), IDTIMEOUT);
  const SeenBox seen = watcher.get();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, L"");
}

}  // namespace
