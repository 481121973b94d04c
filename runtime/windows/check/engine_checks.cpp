#include "runtime/windows/check/engine_checks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/check/check_site.h"
#include "runtime/flash_script_text.h"
#include "runtime/runtime.h"
#include "runtime/windows/calls_by_name.h"
#include "runtime/windows/check/check_site_host.h"
#include "runtime/windows/check/dll_search_probe.h"
#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/check/page_talk.h"
#include "runtime/windows/check/picture_pixels.h"
#include "runtime/windows/web_view_flash.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/web_view_new_window.h"
#include "runtime/windows/web_view_player_host.h"
#include "runtime/windows/web_view_rules.h"
#include "runtime/windows/web_area.h"
#include "runtime/windows/wide_text.h"

namespace check {
namespace {

constexpr unsigned long kEngineStartMs = 60000;
constexpr unsigned long kPageMs = 60000;
constexpr unsigned long kFirstFrameMs = 60000;
constexpr unsigned long kSaveMs = 20000;
constexpr unsigned long kScriptMs = 5000;
constexpr unsigned long kCaptureMs = 5000;
constexpr unsigned long kFramePauseMs = 250;

std::wstring SiteAddress(const std::string& path) {
  return rt::WideFromUtf8("https://" + std::string(kCheckHost) + "/" + path);
}

std::string FrameOrigin() { return "https://" + std::string(kCheckFrameHost); }

std::string HexResult(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

bool SamePath(std::wstring a, std::wstring b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The first of the player's files that `wanted` takes, by name.
template <class Wanted>
std::string PlayerFileName(Wanted wanted) {
  const auto player = rt::InstalledFlashPlayerPages();
  if (!player) return {};
  for (const std::string& name : rt::PlayerFolderFiles(player->folder))
    if (wanted(name)) return name;
  return {};
}

void FromVerdict(CheckRow& row, const PageVerdict& verdict, const char* page) {
  row.AddNumber("page_ms", verdict.ms);
  if (!verdict.answered) {
    row.outcome = Outcome::Failed;
    row.reason = std::string("检查页面 ") + page + " 没有在时限内给出结果。";
    return;
  }
  row.Add("page_saw", verdict.detail);
  row.outcome = verdict.passed ? Outcome::Passed : Outcome::Failed;
  row.reason = (verdict.passed ? "页面看到：" : "页面报告失败：") + verdict.detail;
}

// The page's own requests, each once: they carry its mark. The player's
// files the page scripts or the engine ask for by themselves must not make
// up for a request of the page the handler never saw.
long PageRequestsSeen(const std::vector<std::string>& seen) {
  std::set<std::string> marked;
  for (const std::string& path : seen)
    if (path.find("?check=") != std::string::npos) marked.insert(path);
  return static_cast<long>(marked.size());
}

bool NeedsView(const CheckContext& context, CheckRow& row) {
  if (context.engine.view) return true;
  row.outcome = Outcome::CouldNotRun;
  row.reason = "网页引擎没有启动（见第 1 项）。";
  return false;
}

}  // namespace

void CheckEngineStart(CheckContext& context, CheckRow& row, const std::string& loader_failure) {
  row.Add("dll_search", DllSearchFigure(context.dll_search, rt::kWebViewLoader));
  if (context.create == nullptr) {
    row.outcome = Outcome::Failed;
    row.reason = loader_failure;
    return;
  }
  const std::wstring loaded = LoaderPath(context.create);
  const std::wstring expected = rt::PathBesideExecutable(rt::ExecutableDirectory(), rt::kWebViewLoader);
  row.Add("loader_path", rt::Utf8FromWide(loaded));
  context.engine = StartEngine(context.create, context.data_folder, context.panel, kEngineStartMs);
  row.AddNumber("environment_ms", context.engine.environment_ms);
  row.AddNumber("cold_start_ms", context.engine.controller_ms);
  if (context.dll_search == DllSearchSeen::kBesideProgram) {
    row.outcome = Outcome::Failed;
    row.reason = std::string("库的查找没有只限于系统文件夹：只凭名字就找到了程序旁边的 ") + rt::kWebViewLoader +
                 "，放在程序旁边、与系统库同名的文件也会被加载。";
  } else if (!SamePath(rt::LongPathForm(loaded), rt::LongPathForm(expected)) && !SamePath(loaded, expected)) {
    row.outcome = Outcome::Failed;
    row.reason = "加载器不是本程序旁边的那一个：" + rt::Utf8FromWide(loaded);
  } else if (!context.engine.answered) {
    row.outcome = Outcome::Failed;
    row.reason = rt::EngineSilentMessage();
  } else if (!context.engine.view) {
    row.outcome = Outcome::Failed;
    row.Add("result", HexResult(context.engine.result));
    row.reason = context.engine.result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                     ? rt::MissingRuntimeMessage()
                     : rt::EngineFailureMessage(context.engine.result);
  } else if (context.engine.controller_ms > rt::kEngineAnswerBoundMs) {
    // The check waits longer than the program does, so that a start the
    // program would give up on is measured here and not merely missed.
    row.outcome = Outcome::Failed;
    row.reason = "冷启动用了 " + std::to_string(static_cast<long>(context.engine.controller_ms)) + " 毫秒，超过了程序等网页引擎的 " +
                 std::to_string(rt::kEngineAnswerBoundMs / 1000) + " 秒：在这台电脑上，游戏会在网页引擎起来之前报告它没有响应。";
  } else {
    row.outcome = Outcome::Passed;
    row.reason = "冷启动 " + std::to_string(static_cast<long>(context.engine.controller_ms)) + " 毫秒。";
  }
  if (!context.engine.view) return;
  AnswerCheckSite(context.engine.view, CheckSiteFolder());
  if (const auto player = rt::InstalledFlashPlayerPages()) {
    context.player_host = player->host;
    TallyPlayerHost(context.engine.view, context.player_host, context.player_requests);
  }
}

void CheckPlayerHostRequests(CheckContext& context, CheckRow& row) {
  if (!NeedsView(context, row)) return;
  // The module, and a part the player loads on demand: run as a script,
  // it only registers itself.
  const std::string module = PlayerFileName([](const std::string& name) { return name.ends_with(".wasm"); });
  const std::string chunk = PlayerFileName(
      [](const std::string& name) { return name.ends_with(".js") && name != rt::kFlashPlayerScript; });
  if (context.player_host.empty() || module.empty() || chunk.empty()) {
    row.outcome = Outcome::Failed;
    row.reason = "程序旁边没有 Flash 播放器（ruffle 文件夹）。";
    return;
  }
  context.player_requests->clear();
  const PageVerdict verdict = AwaitPageVerdict(
      context.engine.view,
      SiteAddress("check/requests.htm?other=" + FrameOrigin() + "&wasm=" + module + "&chunk=" + chunk),
      kPageMs);
  FromVerdict(row, verdict, "requests.htm");
  // The page counts what it asked; the program's handler what it saw.
  long asked = -1;
  const std::size_t at = verdict.detail.find("asked=");
  if (at != std::string::npos) asked = std::strtol(verdict.detail.c_str() + at + 6, nullptr, 10);
  const long seen = PageRequestsSeen(*context.player_requests);
  row.AddNumber("asked", static_cast<double>(asked)).AddNumber("handler_saw", static_cast<double>(seen));
  if (row.outcome == Outcome::Passed && (asked <= 0 || seen < asked)) {
    row.outcome = Outcome::Failed;
    row.reason = "页面请求了 " + std::to_string(asked) + " 次，本程序的应答只看到 " + std::to_string(seen) + " 次。";
  }
}

void CheckScriptsInEveryFrame(CheckContext& context, CheckRow& row) {
  if (!NeedsView(context, row)) return;
  FromVerdict(row, AwaitPageVerdict(context.engine.view, SiteAddress("check/frames.htm?other=" + FrameOrigin()), kPageMs),
              "frames.htm");
}

void CheckUndeclaredChinesePage(CheckContext& context, CheckRow& row) {
  if (!NeedsView(context, row)) return;
  FromVerdict(row, AwaitPageVerdict(context.engine.view, SiteAddress("check/gbk.htm"), kPageMs), "gbk.htm");
}

void CheckFirstFrame(CheckContext& context, CheckRow& row) {
  if (!NeedsView(context, row)) return;
  const auto start = std::chrono::steady_clock::now();
  if (FAILED(context.engine.view->Navigate(SiteAddress("flash/100897.htm").c_str()))) {
    row.outcome = Outcome::Failed;
    row.reason = "打不开演示游戏的页面。";
    return;
  }
  long board = -1;
  std::string picture;
  const bool drawn = PumpUntil(
      [&] {
        PumpFor(kFramePauseMs);
        picture = CapturePicture(context.engine.view, kCaptureMs);
        board = picture.empty() ? -1 : BoardPixels(picture);
        return ShowsBoard(board);
      },
      kFirstFrameMs);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  row.AddNumber("board_pixels", static_cast<double>(board));
  context.frame_png = picture;
  if (drawn) {
    row.AddNumber("first_frame_ms", ms);
    row.outcome = Outcome::Passed;
    row.reason = "从打开页面到第一帧 " + std::to_string(static_cast<long>(ms)) + " 毫秒。";
  } else if (picture.empty()) {
    row.outcome = Outcome::Failed;
    row.reason = "引擎没有给出网页的画面（CapturePreview）。";
  } else {
    row.outcome = Outcome::Failed;
    row.reason = "一分钟内没有看到游戏的画面（棋盘的颜色）。";
  }
}

void CheckSaveSurvives(CheckContext& context, CheckRow& row) {
  if (!NeedsView(context, row)) return;
  const std::wstring read_storage = L"JSON.stringify(Object.assign({}, localStorage))";
  const std::string empty = "\"{}\"";
  std::string before;
  // The game keeps its board as soon as it starts (check 4 opened it).
  PumpUntil(
      [&] {
        before = ScriptResult(context.engine.view, read_storage, kScriptMs);
        if (before.empty() || before == empty) PumpFor(kFramePauseMs);
        return !before.empty() && before != empty;
      },
      kSaveMs);
  if (before.empty() || before == empty) {
    row.outcome = Outcome::Failed;
    row.reason = "游戏没有保存任何东西（页面的本地存储是空的）。";
    return;
  }
  CloseEngine(context.engine);
  context.engine = StartEngine(context.create, context.data_folder, context.panel, kEngineStartMs);
  if (!context.engine.view) {
    row.outcome = Outcome::Failed;
    row.reason = "网页控件没能再次创建。";
    return;
  }
  AnswerCheckSite(context.engine.view, CheckSiteFolder());
  if (!context.player_host.empty()) TallyPlayerHost(context.engine.view, context.player_host, context.player_requests);
  std::string after;
  if (NavigateAndWait(context.engine.view, SiteAddress("check/blank.htm"), kPageMs))
    after = ScriptResult(context.engine.view, read_storage, kScriptMs);
  row.AddNumber("saved_bytes", static_cast<double>(before.size()));
  row.outcome = after == before ? Outcome::Passed : Outcome::Failed;
  row.reason = after == before ? "重新创建后存档一字不差。" : "重新创建后存档不见了或变了。";
}

void CheckNewWindows(CheckContext& context, CheckRow& row) {
  if (!NeedsView(context, row)) return;
  struct Asked {
    std::string uri;
    std::optional<std::string> would_open;  // what the player's window would hand the system's browser
  };
  auto asked = std::make_shared<std::vector<Asked>>();
  // Decided as the player's window decides, but the address is written
  // down instead of opened.
  auto handler = rt::MakeComObject<rt::NewWindowHandler>(
      [asked](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        if (args == nullptr) return S_OK;
        std::optional<std::string> would_open = rt::TakeNewWindowRequest(*args);
        LPWSTR uri = nullptr;
        if (SUCCEEDED(args->get_Uri(&uri)) && uri != nullptr) {
          asked->push_back({rt::Utf8FromWide(uri), std::move(would_open)});
          CoTaskMemFree(uri);
        }
        return S_OK;
      });
  EventRegistrationToken token{};
  context.engine.view->add_NewWindowRequested(handler.Get(), &token);
  const bool loaded = NavigateAndWait(context.engine.view, SiteAddress("check/popup.htm"), kPageMs);
  PumpFor(2000);
  std::optional<std::string> scripted_would_open;
  for (const Asked& one : *asked)
    if (one.uri.find("check-popup") != std::string::npos && one.would_open) scripted_would_open = one.would_open;
  // A real click in the middle of the page, where its link lies.
  RECT panel{};
  GetWindowRect(context.panel, &panel);
  SetForegroundWindow(context.window);
  SetCursorPos((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  std::optional<std::string> clicked_address;
  PumpUntil(
      [&] {
        for (const Asked& one : *asked)
          if (one.uri.find("check-link") != std::string::npos && one.would_open) clicked_address = one.would_open;
        return clicked_address.has_value();
      },
      5000);
  const std::string clicked = ScriptResult(context.engine.view, L"String(window.__qzClicked === true)", kScriptMs);
  context.engine.view->remove_NewWindowRequested(token);
  row.AddNumber("new_window_requests", static_cast<double>(asked->size()));
  if (clicked_address) row.Add("clicked_link_would_open", *clicked_address);
  if (!loaded) {
    row.outcome = Outcome::Failed;
    row.reason = "打不开弹窗检查页面。";
  } else if (scripted_would_open) {
    row.outcome = Outcome::Failed;
    row.reason = "没有点击的脚本弹窗被当作点击，会打开系统浏览器：" + *scripted_would_open;
  } else if (clicked != "\"true\"") {
    row.outcome = Outcome::CouldNotRun;
    row.reason = "没有点击的脚本弹窗没有打开；模拟的鼠标点击没有到达网页（窗口不在最前面？），点击的链接没能检查。";
  } else if (!clicked_address) {
    row.outcome = Outcome::Failed;
    row.reason = "点击的链接没有交给系统浏览器。";
  } else {
    row.outcome = Outcome::Passed;
    row.reason = "脚本弹窗没有打开；点击的链接会交给系统浏览器：" + *clicked_address;
  }
}

}  // namespace check
