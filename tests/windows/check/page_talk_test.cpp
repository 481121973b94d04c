// The check's picture of the view: the PNG bytes the engine writes into the
// check's stream come back whole, and the board is counted on them; a
// capture that fails gives no picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_bytes.h"
#include "runtime/windows/check/page_talk.h"
#include "runtime/windows/check/picture_pixels.h"
#include "stand_in_engine.h"
#include "tests/windows/runtime/scratch_folder.h"

namespace {

constexpr unsigned long kCaptureMs = 5000;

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

}  // namespace
