#pragma once
// The release check's findings: one row per check, what each measured, and
// what the maker reads at the end (the report file and the summary box).
// Nothing here knows the platform; the check program fills it in.
#include <string>
#include <utility>
#include <vector>

namespace check {

enum class Outcome { Passed, Failed, CouldNotRun };

struct Figure {
  std::string name;
  std::string value;  // as the report shows it
  bool number = false;  // written bare in the report, not quoted
};

struct CheckRow {
  int number = 0;
  std::string title;  // Chinese, as the maker reads it
  Outcome outcome = Outcome::CouldNotRun;
  std::string reason;  // Chinese: why it failed or could not run, or what it saw
  std::vector<Figure> figures;

  CheckRow& Add(std::string name, std::string value);
  CheckRow& AddNumber(std::string name, double value);
};

struct CheckRun {
  std::string program_version;
  std::string windows_version;
  std::string engine_version;  // empty when no engine answered
  int display_dpi = 96;
  bool stand_in = false;  // the engine was the tests' stand-in, not the real one
  std::string frame_picture;  // the first frame's file name, empty when none was taken
  std::vector<CheckRow> rows;
};

// The checks in the order they run, each with its title and, until it runs,
// the reason it did not.
std::vector<CheckRow> PlannedChecks();

// A stand-in answers what the program asks without being the engine: what it
// seemed to pass is reported as not run, with what it did measure kept.
void JudgeStandIn(CheckRun& run);

// 0 only when every check passed; 1 when one failed; 2 when none failed but
// some could not run.
int ExitStatus(const CheckRun& run);

// The report file's text (JSON, UTF-8).
std::string ReportJson(const CheckRun& run);

// The summary box's text (Chinese, UTF-8).
std::string SummaryText(const CheckRun& run, const std::string& report_note);

// "通过", "失败" or "无法进行".
std::string OutcomeText(Outcome outcome);

// The report's file name for a program version.
std::string ReportFileName(const std::string& version);
std::string FramePictureName(const std::string& version);

}  // namespace check
