/*
 * Turns plain values into the web view's decisions and messages. Nothing is kept between calls:
 * the host passes in the folder, address, failure kind or error code. The count of recoveries is
 * the host's as well, and is only read here.
 */
#include "runtime/windows/web_view_rules.h"

#include <cstdio>

#include "runtime/windows/wide_text.h"
#include "winapi/windows/shell_address.h"

namespace rt {
namespace {

constexpr std::wstring_view kDataFolderName = L"qingzhuan";

// The engine's failure kinds (COREWEBVIEW2_PROCESS_FAILED_KIND).
constexpr int kBrowserProcessExited = 0;
constexpr int kRenderProcessExited = 1;

}  // namespace

std::wstring WebViewDataFolder(std::wstring_view local_app_data) {
  std::wstring folder(local_app_data);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder + L"\\" + std::wstring(kDataFolderName);
}

std::optional<std::string> AddressForSystemBrowser(std::wstring_view uri) {
  std::string address = Utf8FromWide(uri);
  if (!shell::IsHttpAddress(address)) return std::nullopt;
  return address;
}

Recovery RecoveryFor(int kind, int recoveries_so_far) {
  // Comes before the kind is looked at, so one recovery of either sort uses up the allowance for
  // both.
  if (recoveries_so_far > 0) return Recovery::None;
  switch (kind) {
    case kBrowserProcessExited:
      return Recovery::Recreate;
    case kRenderProcessExited:
      return Recovery::Reload;
    default:
      // An unresponsive page, which may yet answer; a frame's, the GPU's or a
      // helper's process, which the engine starts again itself.
      return Recovery::None;
  }
}

std::string MissingRuntimeMessage() {
  return "找不到 Microsoft Edge WebView2 运行时，无法显示游戏页面。\n"
         "请从微软官网下载并安装“WebView2 运行时”（Evergreen 版），然后重新打开本程序：\n" +
         std::string(kRuntimeDownloadAddress);
}

std::string MissingLoaderMessage(std::string_view loader_path_utf8) {
  return "找不到程序文件“" + std::string(loader_path_utf8) + "”，无法显示游戏页面。\n请重新安装青砖夜航修改器。";
}

std::string EngineFailureMessage(long result) {
  // Holds 0x, eight digits and the terminator, 11 characters in all; E_FAIL prints as 0x80004005.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return "无法创建网页控件（WebView2 错误 " + std::string(code) + "）。";
}

std::string EngineSilentMessage() { return "无法创建网页控件：WebView2 运行时没有响应。"; }

}  // namespace rt
