// The maker's release check: started by a double-click on the Windows PC the
// release is for, it makes the engine as the player's program does, runs
// each check that only the real engine can answer, and leaves a report
// beside itself.
#include <windows.h>
#include <ole2.h>

#include "app/check/check_report.h"
#include "runtime/runtime.h"
#include "runtime/windows/check/check_window.h"
#include "runtime/windows/check/engine_checks.h"
#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/check/scratch_data_folder.h"
#include "runtime/windows/check/system_facts.h"
#include "runtime/windows/dll_search.h"
#include "runtime/windows/wide_text.h"

#ifndef QZ_CHECK_VERSION
#define QZ_CHECK_VERSION "0"
#endif

namespace check {
namespace {

constexpr int kNoReport = 3;

using CheckFunction = void (*)(CheckContext&, CheckRow&);

// Checks 2 to 8, in their order.
constexpr CheckFunction kPageChecks[] = {
    &CheckPlayerHostRequests, &CheckScriptsInEveryFrame, &CheckFirstFrame, &CheckSaveSurvives,
    &CheckNewWindows,         &CheckUndeclaredChinesePage, &CheckTabFocus,
};

void Announce(CheckWindow& window, const CheckRow& row) {
  window.Progress("正在检查 " + std::to_string(row.number) + "/8：" + row.title);
}

void RunChecks(CheckRun& run, CheckContext& context, CheckWindow& window, const std::string& loader_failure) {
  Announce(window, run.rows[0]);
  CheckEngineStart(context, run.rows[0], loader_failure);
  run.engine_version = EngineVersion(context.engine.environment);
  run.stand_in = context.create != nullptr && LoaderIsStandIn(context.create);
  for (std::size_t i = 1; i < run.rows.size(); ++i) {
    CheckRow& row = run.rows[i];
    if (Cancelled()) {
      row.reason = "检查被中途关闭，这一项没有进行。";
      continue;
    }
    Announce(window, row);
    // In their numbers' order: the game's save (5) is the one the game made
    // while its first frame (4) was awaited.
    kPageChecks[i - 1](context, row);
  }
  CloseEngine(context.engine);
}

// The first frame goes beside the program; the report names it only once
// it is there.
void SaveFramePicture(CheckRun& run, const std::string& png) {
  if (png.empty()) return;
  const std::string name = FramePictureName(run.program_version);
  if (WriteBesideProgram(name, png)) run.frame_picture = name;
}

// False, with the maker told why in `note`, when the report is not there.
bool SaveReport(const CheckRun& run, std::string& note) {
  const std::string report = ReportFileName(run.program_version);
  if (!WriteBesideProgram(report, ReportJson(run))) {
    note += "报告没能写到程序旁边（" + report + "）：这个文件夹也许是只读的，请把检查程序放到可以写的文件夹里再运行。";
    return false;
  }
  note += "报告已写到程序旁边：" + report + (run.frame_picture.empty() ? "" : "，第一帧的画面：" + run.frame_picture);
  return true;
}

int Run() {
  rt::RestrictDllSearch();
  const HRESULT ole = OleInitialize(nullptr);
  CheckRun run;
  run.program_version = QZ_CHECK_VERSION;
  run.windows_version = WindowsVersionText();
  run.display_dpi = DisplayDpi();
  run.rows = PlannedChecks();
  std::string note;
  {
    CheckWindow window;
    ScratchDataFolder folder;
    CheckContext context;
    context.window = window.Window();
    context.panel = window.Panel();
    context.data_folder = folder.Path();
    std::string loader_failure;
    if (!window.Made()) {
      run.rows[0].outcome = Outcome::Failed;
      run.rows[0].reason = "检查窗口没能创建。";
    } else if (folder.Path().empty()) {
      run.rows[0].outcome = Outcome::Failed;
      run.rows[0].reason = "临时文件夹没能创建，网页引擎没有地方放数据。";
    } else {
      // Before the loader is loaded: a bare name would find it loaded.
      context.dll_search =
          SeeDllSearch(rt::WidePath(rt::ExecutableDirectory()), rt::WideFromUtf8(rt::kWebViewLoader));
      context.create = rt::LoadWebViewLoader(loader_failure);
      RunChecks(run, context, window, loader_failure);
      SaveFramePicture(run, context.frame_png);
    }
    context = CheckContext();
    window.Progress("正在删除临时文件夹……");
    if (!folder.Remove())
      note = "临时文件夹没能删除，请手动删除：" + rt::Utf8FromWide(folder.Path()) + "\n";
  }
  JudgeStandIn(run);
  const bool saved = SaveReport(run, note);
  // Without its report a run is no answer to keep, whatever it found.
  const int status = saved ? ExitStatus(run) : kNoReport;
  MessageBoxW(nullptr, rt::WideFromUtf8(SummaryText(run, note)).c_str(), L"青砖夜航修改器 发布前检查",
              MB_OK | (status == 0 ? MB_ICONINFORMATION : MB_ICONWARNING));
  if (SUCCEEDED(ole)) OleUninitialize();
  return status;
}

}  // namespace
}  // namespace check

// A fault of the check itself; 3 is a report that could not be written.
constexpr int kUnexpected = 4;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return check::Run();
  } catch (...) {
    MessageBoxW(nullptr, L"检查程序遇到意外错误，没有完成。", L"青砖夜航修改器 发布前检查", MB_OK | MB_ICONERROR);
    return kUnexpected;
  }
}
