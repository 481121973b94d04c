#include "app/check/check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/check/check_site.h"

namespace {

using check::CheckRun;
using check::Outcome;

CheckRun RunWith(const std::vector<Outcome>& outcomes, bool stand_in = false) {
  CheckRun run;
  run.rows = check::PlannedChecks();
  run.rows.resize(outcomes.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    run.rows[i].outcome = outcomes[i];
    run.rows[i].reason = "seen " + std::to_string(i + 1);
  }
  run.stand_in = stand_in;
  return run;
}

TEST(CheckReport, EightChecksArePlannedNoneRunYet) {
  const auto rows = check::PlannedChecks();
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].number, static_cast<int>(i + 1));
    EXPECT_EQ(rows[i].outcome, Outcome::CouldNotRun);
    EXPECT_FALSE(rows[i].reason.empty());
  }
}

TEST(CheckReport, ExitStatusIsZeroOnlyWhenEveryCheckPassed) {
  const Outcome P = Outcome::Passed, F = Outcome::Failed, N = Outcome::CouldNotRun;
  const struct {
    std::vector<Outcome> outcomes;
    int status;
  } table[] = {
      {{P, P, P}, 0}, {{P, F, P}, 1}, {{P, N, P}, 2}, {{N, F, N}, 1}, {{F, N}, 1}, {{}, 2},
  };
  for (const auto& row : table) EXPECT_EQ(check::ExitStatus(RunWith(row.outcomes)), row.status);
}

TEST(CheckReport, OnTheStandInNothingPassesAndWhatItSawIsKept) {
  CheckRun run = RunWith({Outcome::Passed, Outcome::Failed, Outcome::CouldNotRun}, true);
  check::JudgeStandIn(run);
  EXPECT_EQ(run.rows[0].outcome, Outcome::CouldNotRun);
  EXPECT_NE(run.rows[0].reason.find("替身"), std::string::npos);
  EXPECT_NE(run.rows[0].reason.find("seen 1"), std::string::npos);
  EXPECT_EQ(run.rows[1].outcome, Outcome::Failed);
  EXPECT_EQ(run.rows[1].reason, "seen 2");
  EXPECT_EQ(run.rows[2].reason, "seen 3");
  EXPECT_NE(check::ExitStatus(run), 0);

  CheckRun real = RunWith({Outcome::Passed});
  check::JudgeStandIn(real);
  EXPECT_EQ(real.rows[0].outcome, Outcome::Passed);
}

TEST(CheckReport, ReportWritesFiguresAndQuotesText) {
  CheckRun run = RunWith({Outcome::Passed, Outcome::Failed});
  run.program_version = "1.2.3";
  run.windows_version = "10.0.22631 (Windows 11)";
  run.display_dpi = 144;
  run.rows[0].AddNumber("cold_start_ms", 812.5).Add("loader_path", "C:\\q\\WebView2Loader.dll");
  run.rows[1].reason = "页面说 \"不对\"";
  const std::string json = check::ReportJson(run);
  EXPECT_NE(json.find("\"program_version\": \"1.2.3\""), std::string::npos);
  EXPECT_NE(json.find("\"engine_version\": null"), std::string::npos);
  EXPECT_NE(json.find("\"display_scale_percent\": 150"), std::string::npos);
  EXPECT_NE(json.find("\"exit_status\": 1"), std::string::npos);
  EXPECT_NE(json.find("\"cold_start_ms\": 812.5"), std::string::npos);
  EXPECT_NE(json.find("\"loader_path\": \"C:\\\\q\\\\WebView2Loader.dll\""), std::string::npos);
  EXPECT_NE(json.find("\"outcome\": \"failed\", \"reason\": \"页面说 \\\"不对\\\"\""), std::string::npos);
  const std::string summary = check::SummaryText(run, "");
  EXPECT_NE(summary.find("1. 通过："), std::string::npos);
  EXPECT_NE(summary.find("2. 失败："), std::string::npos);
  EXPECT_EQ(summary.find("替身"), std::string::npos);
}

TEST(CheckSite, OnlyPlainNamesOfServedTypesAreFiles) {
  const struct {
    const char* path;
    const char* file;  // null: refused
  } table[] = {
      {"/check/gbk.htm", "check\\gbk.htm"},
      {"/check/verdict.js?x=1#top", "check\\verdict.js"},
      {"/flash/bricks.swf", "flash\\bricks.swf"},
      {"/check/../secret.htm", nullptr},
      {"/check/%2e%2e/secret.htm", nullptr},
      {"/check\\gbk.htm", nullptr},
      {"//gbk.htm", nullptr},
      {"/check/", nullptr},
      {"/", nullptr},
      {"", nullptr},
      {"check/gbk.htm", nullptr},
      {"/C:/gbk.htm", nullptr},
      {"/CON.htm", nullptr},
      {"/check/gbk.htm.", nullptr},
      {"/check/tool.exe", nullptr},
      {"/check/.hidden.htm", nullptr},
  };
  for (const auto& row : table) {
    const auto file = check::CheckSiteFile(row.path);
    if (row.file == nullptr) {
      EXPECT_FALSE(file.has_value()) << row.path << " -> " << file.value_or("");
    } else {
      EXPECT_EQ(file.value_or("<refused>"), row.file) << row.path;
    }
  }
}

TEST(CheckSite, PagesGoWithoutACharacterSet) {
  EXPECT_EQ(check::CheckSiteContentType("check\\gbk.htm"), "text/html");
  EXPECT_EQ(check::CheckSiteContentType("check\\verdict.js"), "application/javascript");
  EXPECT_EQ(check::CheckSiteContentType("flash\\bricks.swf"), "application/x-shockwave-flash");
  EXPECT_EQ(check::CheckSiteContentType("check\\tool.exe"), "");
}

}  // namespace
