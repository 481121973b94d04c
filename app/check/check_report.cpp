#include "app/check/check_report.h"

#include <cmath>
#include <cstdio>

#include "core/json_string.h"

namespace check {
namespace {

constexpr const char* kStandInNote = "（网页引擎是测试用的替身，不是真正的 WebView2 引擎）";

std::string NumberText(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string OutcomeKey(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::CouldNotRun:
      return "could_not_run";
  }
  return "could_not_run";
}

std::string FiguresJson(const std::vector<Figure>& figures) {
  std::string json = "{";
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (i > 0) json += ", ";
    json += JsonStringLiteral(figures[i].name) + ": " +
            (figures[i].number ? figures[i].value : JsonStringLiteral(figures[i].value));
  }
  return json + "}";
}

std::string RowJson(const CheckRow& row) {
  return "    {\"number\": " + std::to_string(row.number) + ", \"title\": " + JsonStringLiteral(row.title) +
         ", \"outcome\": \"" + OutcomeKey(row.outcome) + "\", \"reason\": " + JsonStringLiteral(row.reason) +
         ", \"figures\": " + FiguresJson(row.figures) + "}";
}

}  // namespace

CheckRow& CheckRow::Add(std::string name, std::string value) {
  figures.push_back({std::move(name), std::move(value), false});
  return *this;
}

CheckRow& CheckRow::AddNumber(std::string name, double value) {
  figures.push_back({std::move(name), NumberText(value), true});
  return *this;
}

std::vector<CheckRow> PlannedChecks() {
  const char* titles[] = {
      "网页引擎按本程序的库加载规则启动（只从系统文件夹加载，加载器按完整路径），及冷启动用时",
      "播放器主机的每种请求都由本程序应答（脚本、fetch、XMLHttpRequest、.wasm；顶层页面、跨源框架、worker）",
      "网页脚本在每个框架里运行（包括跨源框架）",
      "演示游戏画出了第一帧，及从打开页面到第一帧的用时",
      "用同一数据文件夹重新创建网页控件后，游戏的存档还在",
      "没有点击的脚本弹窗不打开；点击的链接交给系统浏览器（只记录，不打开）",
      "未声明编码的中文网页显示正确",
      "Tab 键把键盘焦点移进网页，再移出",
  };
  std::vector<CheckRow> rows;
  int number = 0;
  for (const char* title : titles) {
    CheckRow row;
    row.number = ++number;
    row.title = title;
    row.reason = "没有运行：检查在这一项之前就结束了。";
    rows.push_back(std::move(row));
  }
  return rows;
}

void JudgeStandIn(CheckRun& run) {
  if (!run.stand_in) return;
  for (CheckRow& row : run.rows) {
    if (row.outcome != Outcome::Passed) continue;
    row.outcome = Outcome::CouldNotRun;
    row.reason = "替身引擎不能代替真正的引擎回答这一项" + std::string(kStandInNote) + "。" +
                 (row.reason.empty() ? "" : "替身上看到的：" + row.reason);
  }
}

int ExitStatus(const CheckRun& run) {
  bool all_passed = !run.rows.empty();
  for (const CheckRow& row : run.rows) {
    if (row.outcome == Outcome::Failed) return 1;
    all_passed = all_passed && row.outcome == Outcome::Passed;
  }
  return all_passed ? 0 : 2;
}

std::string OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "通过";
    case Outcome::Failed:
      return "失败";
    case Outcome::CouldNotRun:
      return "无法进行";
  }
  return "无法进行";
}

std::string ReportJson(const CheckRun& run) {
  std::string json = "{\n";
  json += "  \"program_version\": " + JsonStringLiteral(run.program_version) + ",\n";
  json += "  \"windows_version\": " + JsonStringLiteral(run.windows_version) + ",\n";
  json += "  \"engine_version\": " +
          (run.engine_version.empty() ? std::string("null") : JsonStringLiteral(run.engine_version)) + ",\n";
  json += "  \"engine_is_stand_in\": " + std::string(run.stand_in ? "true" : "false") + ",\n";
  json += "  \"display_dpi\": " + std::to_string(run.display_dpi) + ",\n";
  json += "  \"display_scale_percent\": " + std::to_string((run.display_dpi * 100 + 48) / 96) + ",\n";
  json += "  \"first_frame_picture\": " +
          (run.frame_picture.empty() ? std::string("null") : JsonStringLiteral(run.frame_picture)) + ",\n";
  json += "  \"exit_status\": " + std::to_string(ExitStatus(run)) + ",\n";
  json += "  \"checks\": [\n";
  for (std::size_t i = 0; i < run.rows.size(); ++i) json += RowJson(run.rows[i]) + (i + 1 < run.rows.size() ? ",\n" : "\n");
  json += "  ]\n}\n";
  return json;
}

std::string SummaryText(const CheckRun& run, const std::string& report_note) {
  std::string text;
  if (run.stand_in) text += "注意：这次的网页引擎是测试用的替身，不是真正的 WebView2 引擎；这份结果不能代替在真正的 Windows 上检查。\n\n";
  const int status = ExitStatus(run);
  text += status == 0 ? "全部检查通过。\n" : status == 1 ? "有检查没有通过。\n" : "没有检查失败，但有检查无法进行。\n";
  text += "Windows " + run.windows_version + "，网页引擎 " +
          (run.engine_version.empty() ? std::string("（没有应答）") : run.engine_version) + "，显示缩放 " +
          std::to_string((run.display_dpi * 100 + 48) / 96) + "%\n\n";
  for (const CheckRow& row : run.rows) {
    text += std::to_string(row.number) + ". " + OutcomeText(row.outcome) + "：" + row.title + "\n";
    if (row.outcome != Outcome::Passed && !row.reason.empty()) text += "    " + row.reason + "\n";
  }
  if (!report_note.empty()) text += "\n" + report_note;
  return text;
}

std::string ReportFileName(const std::string& version) { return "qingzhuan-check-" + version + ".json"; }
std::string FramePictureName(const std::string& version) { return "qingzhuan-check-" + version + "-first-frame.png"; }

}  // namespace check
