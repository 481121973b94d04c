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

struct ScaleCase {
  int dpi;
  int outer_width, outer_height;
  int label_left, label_top, label_width, label_height;
  int browser_width, browser_height;
};

TEST(ScaledLayout, ScalesEverySizeAndPlaceByTheDpiAndKeepsTheRest) {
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

}  // namespace
