// What the check asks of a page: the PNG bytes the engine writes into the
// check's stream come back whole, and the board is counted on them, a
// capture that fails giving no picture; the verdict is the page's first
// message that is one, and a script's answers are the engine's JSON.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/check/check_site.h"
#include "png_bytes.h"
#include "runtime/windows/check/page_talk.h"
#include "runtime/windows/check/picture_pixels.h"
#include "stand_in_engine.h"
#include "runtime/windows/wide_text.h"
#include "tests/windows/runtime/scratch_folder.h"

namespace {

constexpr unsigned long kCaptureMs = 5000;
constexpr unsigned long kPageMs = 5000;
constexpr unsigned long kNoAnswerMs = 500;

struct VerdictCase {
  const char* name;
  std::vector<std::string> messages;  // what the page posts, in order
  bool answered, passed;
  std::string detail;
};

TEST(PageTalkTest, TheCapturedPictureIsTheEnginesPngWhole) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  {
    test_support::ScratchFolder scratch(L"qz-check-page-talk");
    test_support::StandInEngine engine(scratch.Path());
    ASSERT_TRUE(engine.View()) << engine.Failure();
    // Wider than a line of the stream's first buffer, and past one board's
    // worth of the threshold.
    std::vector<test_support::Rgba> pixels(300 * 200, test_support::Rgba{0xff, 0x00, 0xff});
    for (long i = 0; i <= check::kBoardPixels; ++i) pixels[static_cast<std::size_t>(i) * 7] = {0x1e, 0x3d, 0x4f};
    const std::string png = test_support::PngOf(300, 200, pixels, true);
    const std::wstring preview = scratch.Path() + L"\\preview.png";
    ASSERT_TRUE(test_support::PutFile(preview, png));
    {
      test_support::ScopedVariable given(L"QZ_WEBVIEW2_STANDIN_PREVIEW", preview);
      const std::string picture = check::CapturePicture(engine.View(), kCaptureMs);
      EXPECT_EQ(picture.size(), png.size());
      EXPECT_TRUE(picture == png);
      EXPECT_EQ(check::BoardPixels(picture), check::kBoardPixels + 1);
    }
    // No picture to give: the engine calls back with a failure.
    EXPECT_EQ(check::CapturePicture(engine.View(), kCaptureMs), "");
  }
  OleUninitialize();
}

TEST(PageTalkTest, TheVerdictIsThePagesFirstPassedOrFailedMessage) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  {
    test_support::ScratchFolder scratch(L"qz-check-page-verdict");
    test_support::StandInEngine engine(scratch.Path());
    ASSERT_TRUE(engine.View()) << engine.Failure();
    const std::vector<VerdictCase> cases = {
        {"passed", {"passed asked=3 answered=3"}, true, true, "asked=3 answered=3"},
        {"failed", {"failed top=true frame=false"}, true, false, "top=true frame=false"},
        // A page's other messages are not its verdict; the first verdict is.
        {"after another message", {"loading", "failed same=false", "passed same=true"}, true, false, "same=false"},
        {"none", {"loading"}, false, false, ""},
    };
    int page = 0;
    for (const VerdictCase& one : cases) {
      SCOPED_TRACE(one.name);
      // A page of its own, and a table of its own for it.
      const std::string name = "case" + std::to_string(++page) + ".htm";
      std::string table;
      for (const std::string& message : one.messages) table += "navigate " + name + " web-message " + message + "\n";
      const std::wstring path = scratch.Path() + L"\\pages" + std::to_wstring(page) + L".txt";
      ASSERT_TRUE(test_support::PutFile(path, table));
      test_support::ScopedVariable given(L"QZ_WEBVIEW2_STANDIN_PAGES", path);
      const check::PageVerdict verdict = check::AwaitPageVerdict(
          engine.View(), L"https://" + rt::WideFromUtf8(std::string(check::kCheckHost)) + L"/check/" + rt::WideFromUtf8(name),
          one.answered ? kPageMs : kNoAnswerMs);
      EXPECT_EQ(verdict.answered, one.answered);
      EXPECT_EQ(verdict.passed, one.passed);
      EXPECT_EQ(verdict.detail, one.detail);
      EXPECT_GE(verdict.ms, 0);
    }
  }
  OleUninitialize();
}

TEST(PageTalkTest, AScriptsResultIsTheEnginesJsonText) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  {
    test_support::ScratchFolder scratch(L"qz-check-page-script");
    test_support::StandInEngine engine(scratch.Path());
    ASSERT_TRUE(engine.View()) << engine.Failure();
    const std::wstring path = scratch.Path() + L"\\pages.txt";
    ASSERT_TRUE(test_support::PutFile(path, "script __qzFocus \"first\"\nscript __qzFocus \"first,last\"\n"));
    test_support::ScopedVariable given(L"QZ_WEBVIEW2_STANDIN_PAGES", path);
    const std::wstring focus = L"window.__qzFocus.join(\",\")";
    EXPECT_EQ(check::ScriptResult(engine.View(), focus, kPageMs), "\"first\"");
    EXPECT_EQ(check::ScriptResult(engine.View(), focus, kPageMs), "\"first,last\"");
    // A script of no value.
    EXPECT_EQ(check::ScriptResult(engine.View(), L"undefined", kPageMs), "null");
  }
  OleUninitialize();
}

}  // namespace
