// The check's judge of the first frame: the board's pixels counted in PNG
// files made here, as the engine's capture hands them over.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "png_bytes.h"
#include "runtime/windows/check/picture_pixels.h"

namespace {

using test_support::PngOf;
using test_support::Rgba;

constexpr Rgba kBoard{0x1e, 0x3d, 0x4f};
// Near the board, each one step off in one channel, and the board with red
// and blue changed round: none of them is the board.
const std::vector<Rgba> kNearlyBoard = {
    {0x1f, 0x3d, 0x4f}, {0x1e, 0x3c, 0x4f}, {0x1e, 0x3d, 0x50}, {0x4f, 0x3d, 0x1e}, {0x00, 0x00, 0x00},
};

// `board` pixels of the board's colour first, the rest nearly the board.
std::vector<Rgba> Picture(std::size_t pixels, std::size_t board) {
  std::vector<Rgba> made;
  for (std::size_t i = 0; i < pixels; ++i) made.push_back(i < board ? kBoard : kNearlyBoard[i % kNearlyBoard.size()]);
  return made;
}

class PicturePixelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  static void TearDownTestSuite() { CoUninitialize(); }
};

TEST_F(PicturePixelsTest, BoardPixelsAreCountedAndMoreThanTheThresholdShowTheGame) {
  struct Case {
    const char* name;
    unsigned width, height;
    std::size_t board;
    bool with_alpha;
    bool shows_game;
  };
  const Case cases[] = {
      {"all board", 40, 30, 1200, false, true},
      {"none", 40, 30, 0, false, false},
      {"the threshold itself", 40, 30, check::kBoardPixels, false, false},
      {"one under", 40, 30, check::kBoardPixels - 1, false, false},
      {"one over", 40, 30, check::kBoardPixels + 1, false, true},
      {"one over, with alpha", 40, 30, check::kBoardPixels + 1, true, true},
      {"a wide strip, all board", 1500, 1, 1500, true, true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const std::string png = PngOf(one.width, one.height, Picture(one.width * one.height, one.board), one.with_alpha);
    const long counted = check::BoardPixels(png);
    EXPECT_EQ(counted, static_cast<long>(one.board));
    EXPECT_EQ(check::ShowsBoard(counted), one.shows_game);
  }
}

TEST_F(PicturePixelsTest, AnyColourIsCountedByItsRedGreenAndBlue) {
  const std::vector<Rgba> pixels = {{1, 2, 3}, {3, 2, 1}, {1, 2, 3}, {1, 2, 4}};
  const std::string png = PngOf(2, 2, pixels, false);
  EXPECT_EQ(check::CountColour(png, 1, 2, 3), 2);
  EXPECT_EQ(check::CountColour(png, 3, 2, 1), 1);
  EXPECT_EQ(check::CountColour(png, 9, 9, 9), 0);
}

TEST_F(PicturePixelsTest, BytesThatAreNoPictureCountAsNone) {
  const std::string png = PngOf(40, 30, Picture(1200, 1200), false);
  for (const std::string& bytes : {std::string(), std::string("not a picture"), png.substr(0, png.size() / 2)}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(check::BoardPixels(bytes), -1);
    EXPECT_FALSE(check::ShowsBoard(check::BoardPixels(bytes)));
  }
}

}  // namespace
