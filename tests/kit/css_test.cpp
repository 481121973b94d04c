#include <gtest/gtest.h>

#include <regex>

#include "kit/skin_css.h"
#include "sample_skin.h"

namespace {

struct Rule {
  std::string selectors, body;
};

std::vector<Rule> Rules(const std::string& css) {
  std::vector<Rule> rules;
  const std::regex rule(R"(([^{}]+)\{([^{}]*)\})");
  for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it)
    rules.push_back({(*it)[1].str(), (*it)[2].str()});
  return rules;
}

bool SetsTextColour(const std::string& body) { return std::regex_search(body, std::regex(R"((^|[;\s])color\s*:)")); }

// A style provider of higher priority wins property by property, so a colour
// set on any label would override the program's red promise label.
TEST(SkinCss, NeverColoursTheProgramsLabels) {
  const std::string css = kit::BuildSkinCss(kit_test::SampleSkin(), "resource:///x/");
  const auto rules = Rules(css);
  ASSERT_GT(rules.size(), 10u);
  for (const auto& rule : rules) {
    const bool reaches_labels = rule.selectors.find(".qz-label") != std::string::npos ||
                                std::regex_search(rule.selectors, std::regex(R"((^|[\s,])label\b)")) ||
                                rule.selectors.find('*') != std::string::npos;
    const bool only_tooltips = std::regex_match(rule.selectors, std::regex(R"(\s*tooltip label\s*)"));
    if (reaches_labels && !only_tooltips) {
      EXPECT_FALSE(SetsTextColour(rule.body)) << rule.selectors;
    }
  }
}

TEST(SkinCss, DressesEveryPartOfTheWindow) {
  const std::string css = kit::BuildSkinCss(kit_test::SampleSkin(), "resource:///x/");
  for (const char* selector : {".qz-titlebar", ".qz-frame", ".qz-client", ".qz-label", "button:hover", "button:active",
                               "button:focus", "checkbutton check", "checkbutton check:checked", "messagedialog",
                               "menu menuitem:hover"})
    EXPECT_NE(css.find(selector), std::string::npos) << selector;
}

TEST(SkinCss, TakesValuesFromTheSkin) {
  const std::string css = kit::BuildSkinCss(kit_test::SampleSkin(), "resource:///x/");
  EXPECT_NE(css.find("background-color: rgb(16, 32, 48)"), std::string::npos);  // title.bg
  EXPECT_NE(css.find("min-height: 30px"), std::string::npos);                   // title.height
  EXPECT_NE(css.find("url(\"resource:///x/button.png\")"), std::string::npos);
  EXPECT_NE(css.find("url(\"resource:///x/check.png\")"), std::string::npos);
  EXPECT_NE(css.find("font-family: \"WenQuanYi Micro Hei\", sans-serif; font-size: 9.5pt; font-weight: 700"),
            std::string::npos);
}

TEST(SkinCss, ClampsMetricsThatWouldBreakTheLayout) {
  kit::Skin skin = kit_test::SampleSkin();
  skin.metrics["title.height"] = 90;  // the bottom row would no longer fit
  EXPECT_NE(kit::BuildSkinCss(skin, "r/").find("min-height: 34px"), std::string::npos);
  skin.metrics["title.height"] = -5;
  EXPECT_NE(kit::BuildSkinCss(skin, "r/").find("min-height: 24px"), std::string::npos);
}

TEST(SkinCss, FallsBackToPlainFacesWithoutImages) {
  kit::Skin skin = kit_test::SampleSkin();
  skin.images.clear();
  const std::string css = kit::BuildSkinCss(skin, "r/");
  EXPECT_EQ(css.find("url("), std::string::npos);
  EXPECT_NE(css.find("border-image: none"), std::string::npos);
}

TEST(SkinCss, WritesNumbersTheSameUnderAnyLocale) {
  EXPECT_EQ(kit::CssColour({1, 2, 3, 255}), "rgb(1, 2, 3)");
  EXPECT_EQ(kit::CssColour({1, 2, 3, 128}), "rgba(1, 2, 3, 0.502)");
  EXPECT_EQ(kit::CssColour({1, 2, 3, 0}), "rgba(1, 2, 3, 0)");
  EXPECT_EQ(kit::CssPoints(95), "9.5pt");
  EXPECT_EQ(kit::CssPoints(90), "9pt");
  EXPECT_EQ(kit::CssFontFamilies("A B,  serif ,C"), "\"A B\", serif, \"C\"");
}

}  // namespace
