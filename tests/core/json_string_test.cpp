#include "core/json_string.h"

#include <gtest/gtest.h>

TEST(JsonStringLiteral, EscapesWhatWouldEndOrBreakTheLiteral) {
  const struct {
    std::string_view text, literal;
  } cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nnext\x01", R"("line\u000anext\u0001")"},
      {"core.ruffle.1.js", R"("core.ruffle.1.js")"},
      {"青砖 \x7f", "\"青砖 \x7f\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonStringLiteral(c.text), c.literal) << c.text;
}
