// The described layout on screens of other densities.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/window_description.h"
#include "runtime/windows/dpi_scale.h"

namespace {

void OnCreated() {}

rt::WindowDescription Described() {
  return {.title = "t",
          .outer_width = 1046,
          .outer_height = 700,
          .icon_image = {},
          .controls = {{rt::ControlKind::Label, "标签1", 736, 640, 264, 24, "red", false},
                       {rt::ControlKind::WebBrowser, "超文本浏览框1", 0, 0, 1064, 632, "http://x/", true}},
          .on_created = &OnCreated};
}

// What Described() should become at `dpi`: each figure is the described one times dpi / 96,
// rounded to a whole pixel.
struct ScaleCase {
  int dpi;
  int outer_width, outer_height;
  int label_left, label_top, label_width, label_height;
  int browser_width, browser_height;
};

TEST(ScaledLayout, ScalesEverySizeAndPlaceByTheDpiAndKeepsTheRest) {
  // At 120 dpi the outer width is 1046 * 1.25 = 1307.5, expected as 1308. It is the only product
  // in the table that is not whole, so it alone checks the rounding.
  const std::vector<ScaleCase> cases = {
      {96, 1046, 700, 736, 640, 264, 24, 1064, 632},
      {120, 1308, 875, 920, 800, 330, 30, 1330, 790},  // halves round away from zero
      {144, 1569, 1050, 1104, 960, 396, 36, 1596, 948},
      {192, 2092, 1400, 1472, 1280, 528, 48, 2128, 1264},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi");
    const rt::WindowDescription scaled = rt::ScaledLayout(Described(), c.dpi);
    EXPECT_EQ(scaled.outer_width, c.outer_width);
    EXPECT_EQ(scaled.outer_height, c.outer_height);
    const rt::ControlDescription& label = scaled.controls.at(0);
    EXPECT_EQ(label.left, c.label_left);
    EXPECT_EQ(label.top, c.label_top);
    EXPECT_EQ(label.width, c.label_width);
    EXPECT_EQ(label.height, c.label_height);
    EXPECT_EQ(scaled.controls.at(1).left, 0);
    EXPECT_EQ(scaled.controls.at(1).width, c.browser_width);
    EXPECT_EQ(scaled.controls.at(1).height, c.browser_height);
    EXPECT_EQ(scaled.title, "t");
    EXPECT_EQ(label.text, "red");
    EXPECT_EQ(scaled.controls.at(1).kind, rt::ControlKind::WebBrowser);
    EXPECT_EQ(scaled.on_created, &OnCreated);
  }
}

// `dpi` is the answer expected for a window of 1046 x 700, measured at 96 dpi, in a work area of
// the given pixels.
struct FitCase {
  int system_dpi;
  int work_width, work_height;
  int dpi;
};

TEST(FittedDpi, IsTheSystemsWhereTheWindowFitsElseTheLargestThatFitsButNeverBelow96) {
  // Both sides are scaled, rounded and compared with the work area. For 1366 x 728, 700 * 100 / 96
  // rounds to 729, one too many, while 99 gives 722 and a width of 1079, so 99 is the answer. The
  // 96 floor limits only the fitting down: a system at 72 is not raised to it.
  const std::vector<FitCase> cases = {
      {144, 2560, 1400, 144},  // fits as it is
      {144, 1569, 1050, 144},  // fits exactly
      {144, 1920, 1040, 142},  // a 1080-line laptop at 150 % over a 40-pixel taskbar: 1043 > 1040 at 143
      {192, 1920, 1040, 142},  // the height decides
      {144, 1400, 1200, 128},  // the width decides: 1406 > 1400 at 129
      {120, 1366, 728, 99},    // a 768-line laptop at 125 %
      {144, 1280, 680, 96},    // too small even for the described size: the described size
      {96, 1024, 728, 96},
      {72, 800, 560, 72},      // below 96 the system's stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.system_dpi << " dpi on " << c.work_width << " x " << c.work_height);
    EXPECT_EQ(rt::FittedDpi(c.system_dpi, 1046, 700, c.work_width, c.work_height), c.dpi);
  }
}

// `rasterization` is system_dpi / 96 and `zoom` is layout_dpi / system_dpi, so the zoom is 1
// wherever the window did not have to shrink.
struct PageCase {
  int system_dpi, layout_dpi;
  double rasterization, zoom;
};

TEST(PageScaleFor, DrawsAtTheSystemsScaleAndZoomsByWhatTheWindowWasFittedDown) {
  // For 144 / 120 the page is drawn at 1.5 and zoomed by 0.8333, which together give 1.25, the
  // layout's own 120 / 96.
  const std::vector<PageCase> cases = {
      {96, 96, 1.0, 1.0},
      {120, 120, 1.25, 1.0},
      {144, 144, 1.5, 1.0},
      {144, 120, 1.5, 120.0 / 144},
      {192, 142, 2.0, 142.0 / 192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.system_dpi << " / " << c.layout_dpi << " dpi");
    const rt::PageScale scale = rt::PageScaleFor(c.system_dpi, c.layout_dpi);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which quotients such as 142 / 192 may
    // need once they are multiplied back.
    EXPECT_DOUBLE_EQ(scale.rasterization, c.rasterization);
    EXPECT_DOUBLE_EQ(scale.zoom, c.zoom);
    // The page's pixels on the screen are the layout's.
    EXPECT_DOUBLE_EQ(scale.rasterization * scale.zoom, c.layout_dpi / 96.0);
  }
}

struct FontCase {
  int stock_height, layout_dpi, system_dpi;
  int height;
};

// The stock GUI font is 11 pixels high on an English system at 96 DPI and
// larger on others (a Chinese one's is 12): the controls take the system's,
// at the system's DPI as it is, and fitted down in the layout's proportion.
TEST(ControlFontHeight, IsTheStockFontsScaledByTheLayoutOverTheSystemDpi) {
  const std::vector<FontCase> cases = {
      {-11, 96, 96, -11},   {-12, 96, 96, -12},    {-13, 96, 96, -13},
      {-14, 120, 120, -14}, {-15, 120, 120, -15},  {-16, 120, 120, -16},  // the stock font as the system scaled it
      {-11, 99, 120, -9},   {-12, 99, 120, -10},   {-13, 99, 120, -11},   // a 768-line laptop at 125 %
      {-17, 128, 144, -15}, {-18, 128, 144, -16},  {-20, 128, 144, -18},  // 150 % on a narrow screen
      {-11, 96, 144, -7},   {-12, 96, 144, -8},    {-13, 96, 144, -9},    // the described size at 150 %
      {16, 99, 120, 13},                                                 // a cell height keeps its sign
      {-12, 120, 0, -12},                                                // no system DPI known: as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stock_height << " at " << c.layout_dpi << " / " << c.system_dpi << " dpi");
    EXPECT_EQ(rt::ControlFontHeight(c.stock_height, c.layout_dpi, c.system_dpi), c.height);
  }
}

}  // namespace
