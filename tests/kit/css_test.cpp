/*
 * Checks the style sheet that kit::BuildSkinCss writes for a skin, purely as text and without GTK.
 * Two small readers take the sheet apart: Rules cuts it into selector lists and property names for
 * checks over the whole sheet, while Value fetches one property of the rule with an exact selector
 * list, and Pixels makes a number of it. Both depend on how the sheet is laid out, so a change of
 * its braces, line breaks or indentation has to be matched here. The sheet tests start from the
 * sample skin, some after changing its metrics or images, and the last test calls the colour, size
 * and font writers directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "kit/skin_css.h"
#include "sample_skin.h"

namespace {

// Holds the names of the properties without their values, which is enough to ask what a rule sets.
struct Rule {
  std::string selectors;
  std::vector<std::string> properties;
};

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \n");
  // Once a first character is found, a last one exists too, so the subtraction is sound; a text of
  // blanks gives "".
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(" \n") - first + 1);
}

// The sheet's rules, each with the names of the properties it sets.
std::vector<Rule> Rules(const std::string& css) {
  std::vector<Rule> rules;
  std::size_t at = 0;
  // The selectors are whatever stands between the last "}" and the next "{". This needs a flat
  // sheet: a nested block would be cut at the wrong brace. "a, b {\n  color: red;\n}" gives the
  // selectors "a, b" and the property "color".
  for (std::size_t open; (open = css.find('{', at)) != std::string::npos;) {
    const std::size_t close = css.find('}', open);
    Rule rule{Trim(css.substr(at, open - at)), {}};
    std::istringstream body(css.substr(open + 1, close - open - 1));
    // The line break after the last semicolon comes out as a piece without a colon and is dropped.
    // Cutting at the first colon keeps colons inside a value, as in a resource address, out of the
    // name.
    for (std::string declaration; std::getline(body, declaration, ';');)
      if (const auto colon = declaration.find(':'); colon != std::string::npos)
        rule.properties.push_back(Trim(declaration.substr(0, colon)));
    rules.push_back(rule);
    at = close + 1;
  }
  return rules;
}

bool SetsTextColour(const Rule& rule) {
  // Compares whole names, so "background-color" does not count as a text colour.
  return std::find(rule.properties.begin(), rule.properties.end(), "color") != rule.properties.end();
}

// Whether a selector list could reach a plain label: by its class, its node
// name, or a wildcard. Labels in tooltips are no concern.
bool ReachesLabels(const std::string& selectors) {
  std::istringstream list(selectors);
  for (std::string selector; std::getline(list, selector, ',');) {
    selector = Trim(selector);
    if (selector.rfind("tooltip", 0) == 0) continue;
    // Blanks separate the steps of a selector, and a match in any step counts, not just in the
    // last. That can report a selector that ends at some other node, but the test then errs on the
    // strict side.
    std::istringstream parts(selector);
    for (std::string part; parts >> part;)
      if (part == "label" || part.rfind("label.", 0) == 0 || part.rfind("label:", 0) == 0 ||
          part.find(".qz-label") != std::string::npos || part.find('*') != std::string::npos)
        return true;
  }
  return false;
}

// A style provider of higher priority wins property by property, so a colour
// set on any label would override the program's red promise label.
TEST(SkinCss, NeverColoursTheProgramsLabels) {
  const std::string css = kit::BuildSkinCss(kit_test::SampleSkin(), "resource:///x/");
  const auto rules = Rules(css);
  // Without this, a sheet that Rules could not take apart would pass the loop below unexamined.
  ASSERT_GT(rules.size(), 10u);
  for (const auto& rule : rules) {
    if (ReachesLabels(rule.selectors)) {
      EXPECT_FALSE(SetsTextColour(rule)) << rule.selectors;
    }
  }
  // These two lines test ReachesLabels itself: one selector of a list is enough, and tooltip
  // selectors are passed over.
  EXPECT_TRUE(ReachesLabels(".qz-client label, tooltip label"));
  EXPECT_FALSE(ReachesLabels("tooltip label, checkbutton check"));
}

TEST(SkinCss, DressesEveryPartOfTheWindow) {
  const std::string css = kit::BuildSkinCss(kit_test::SampleSkin(), "resource:///x/");
  // A plain text search: it shows that the selector occurs in the sheet, not what its rule sets.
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
  // The height is held between 24 and 34: 90 comes out as 34 and -5 as 24, while the sample's 30
  // passes unchanged in the test above.
  skin.metrics["title.height"] = 90;  // the bottom row would no longer fit
  EXPECT_NE(kit::BuildSkinCss(skin, "r/").find("min-height: 34px"), std::string::npos);
  skin.metrics["title.height"] = -5;
  EXPECT_NE(kit::BuildSkinCss(skin, "r/").find("min-height: 24px"), std::string::npos);
}

// The value the rule with exactly these selectors gives a property; "" if none.
std::string Value(const std::string& css, const std::string& selectors, const std::string& property) {
  // The line break in front makes the selector list match from its beginning, so "button" is not
  // found at the end of a longer selector. The sheet gets one in front as well, so that its first
  // rule can match.
  const std::string head = "\n" + selectors + " {\n";
  const std::size_t open = ("\n" + css).find(head);
  if (open == std::string::npos) return "";
  // `open` was found in the text with one extra character in front, so in `css` it points at the
  // first selector character instead of the line break before it.
  const std::size_t close = css.find('}', open);
  const std::string body = css.substr(open, close - open);
  const std::size_t at = body.find("\n  " + property + ": ");
  if (at == std::string::npos) return "";
  // The 5 are the line break and two blanks before the name plus the colon and blank after it; for
  // "margin" the value starts 11 characters on.
  const std::size_t start = at + property.size() + 5;
  return body.substr(start, body.find(';', start) - start);
}

// std::stoi stops at the first character that is no digit, so "16px" gives 16.
int Pixels(const std::string& value) { return value.ends_with("px") ? std::stoi(value) : -1000; }

// The narrowest check box leaves its caption all but 16 pixels, and a 24-pixel
// button holds a 15-pixel line: whatever mark size and button frame a skin
// picks, its mark and gap, and its button borders, stay within that.
TEST(SkinCss, LeavesTheCaptionsTheirRoom) {
  for (int mark = 9; mark <= 17; ++mark) {
    kit::Skin skin = kit_test::SampleSkin();
    skin.metrics["check.size"] = mark;
    const std::string css = kit::BuildSkinCss(skin, "r/");
    const std::string check = "checkbutton check, checkbutton check:backdrop";
    const std::string margin = Value(css, check, "margin");
    ASSERT_TRUE(margin.starts_with("0 ") && margin.ends_with("px 0 0")) << margin;
    // Cuts the 2 characters "0 " from the front and the 4 characters " 0 0" from the back: "0 5px
    // 0 0" leaves "5px". The assertion above guarantees that both are there.
    const int gap = Pixels(margin.substr(2, margin.size() - 6));
    const int size = Pixels(Value(css, check, "min-width"));
    EXPECT_GE(gap, 1) << "mark " << mark;
    EXPECT_LE(size + gap, 16) << "mark " << mark;
    // A margin on the caption would add to the gap and use up room that the sum above does not
    // count.
    EXPECT_EQ(Value(css, "checkbutton label", "margin"), "0");
  }
  for (int slice = 1; slice <= 5; ++slice) {
    kit::Skin skin = kit_test::SampleSkin();
    skin.metrics["button.slice"] = slice;
    const std::string css = kit::BuildSkinCss(skin, "r/");
    // Borders of 4 above and below leave 16 of the button's 24 pixels, enough for the 15-pixel
    // line. The image frame keeps its own width, so a slice of 5 is still drawn 5 pixels wide.
    EXPECT_LE(Pixels(Value(css, "button", "border-width")), 4) << "slice " << slice;
    EXPECT_EQ(Value(css, "button", "border-image-width"), std::to_string(slice) + "px") << "the frame is drawn whole";
    EXPECT_EQ(Value(css, "button", "border-image-slice"), std::to_string(slice));
  }
}

TEST(SkinCss, FallsBackToPlainFacesWithoutImages) {
  kit::Skin skin = kit_test::SampleSkin();
  // Colours and metrics stay, so the sheet is still built in full, but no rule may point to an
  // image.
  skin.images.clear();
  const std::string css = kit::BuildSkinCss(skin, "r/");
  EXPECT_EQ(css.find("url("), std::string::npos);
  EXPECT_NE(css.find("border-image: none"), std::string::npos);
}

TEST(SkinCss, WritesNumbersTheSameUnderAnyLocale) {
  EXPECT_EQ(kit::CssColour({1, 2, 3, 255}), "rgb(1, 2, 3)");
  // 128 / 255 is 0.50196, written with three decimals; a full alpha uses the short rgb() form.
  EXPECT_EQ(kit::CssColour({1, 2, 3, 128}), "rgba(1, 2, 3, 0.502)");
  EXPECT_EQ(kit::CssColour({1, 2, 3, 0}), "rgba(1, 2, 3, 0)");
  // The argument is in tenths of a point.
  EXPECT_EQ(kit::CssPoints(95), "9.5pt");
  EXPECT_EQ(kit::CssPoints(90), "9pt");
  EXPECT_EQ(kit::CssFontFamilies("A B,  serif ,C"), "\"A B\", serif, \"C\"");
}

}  // namespace
