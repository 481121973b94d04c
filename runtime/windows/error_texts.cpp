#include "runtime/windows/error_texts.h"

#include <cstdio>

namespace rt {
namespace {

constexpr std::string_view kProduct = "青砖夜航修改器";

// Both ways the program reaches a player: an installer, or a zip unpacked by
// hand, where nothing was installed.
std::string ReinstallSteps() {
  return "如果是用安装程序安装的：请重新运行安装程序。\n"
         "如果是解压的便携版（zip）：请把整个压缩包重新解压到一个文件夹，"
         "所有文件都要放在一起，再从那里启动 qingzhuan.exe。";
}

// What may bring the web view's engine back.
std::string EngineRemedies() {
  return "可以依次试试：\n"
         "1. 重新启动电脑，再打开" + std::string(kProduct) + "；\n"
         "2. 修复 WebView2 运行时：在“设置 → 应用”里找到“Microsoft Edge WebView2 Runtime”，"
         "点“修改”，再点“修复”；也可以从微软官网重新下载安装它；\n"
         "3. 重新安装" + std::string(kProduct) + "：\n" + ReinstallSteps();
}

std::string HexCode(long result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return code;
}

std::string ForSupport(std::string_view detail) {
  return "\n\n（如果还是不行，请把这一行告诉游戏制作者：" + std::string(detail) + "）";
}

}  // namespace

std::string MissingRuntimeMessage() {
  return "这台电脑上没有找到 Microsoft Edge WebView2 运行时，游戏页面要用它才能显示。\n\n"
         "现在打开微软的下载页面吗？\n"
         "点“是”打开下载页面，下载并安装“WebView2 运行时”（常青版引导程序），装好后再打开" +
         std::string(kProduct) + "。\n点“否”退出。\n\n下载页面：" + std::string(kRuntimeDownloadAddress);
}

std::string DataFolderMissingMessage() {
  return "找不到当前 Windows 用户存放程序数据的文件夹（AppData\\Local），游戏的存档没有地方保存，程序无法继续。\n\n"
         "请重新启动电脑后再试。如果还是不行，可能是这个 Windows 用户的配置文件出了问题："
         "请换一个 Windows 用户登录，再打开" + std::string(kProduct) + "。";
}

std::string MissingLoaderMessage(std::string_view loader_path_utf8) {
  return "找不到程序文件“" + std::string(loader_path_utf8) + "”，无法显示游戏页面。\n\n" + ReinstallSteps();
}

std::string EngineFailureMessage(long result) {
  return "显示游戏页面的 WebView2 运行时没能启动。\n\n" + EngineRemedies() + ForSupport("WebView2 错误 " + HexCode(result));
}

std::string EngineSilentMessage() {
  return "显示游戏页面的 WebView2 运行时长时间没有响应，程序无法继续。\n\n" + EngineRemedies();
}

std::string ControlFailureMessage() {
  return "游戏窗口没能完整打开，程序无法继续。\n\n请关闭一些其他程序，或者重新启动电脑后再试。如果还是不行：\n" +
         ReinstallSteps();
}

std::string WindowFailureMessage() {
  return "游戏窗口没能打开，程序无法继续。\n\n请关闭一些其他程序，或者重新启动电脑后再试。";
}

std::string SystemServicesMessage(long result) {
  return "Windows 没能为程序准备好它需要的系统服务，程序无法启动。\n\n请重新启动电脑后再试。" +
         ForSupport("系统错误 " + HexCode(result));
}

std::string OutOfMemoryMessage() {
  return "内存不足，程序无法继续。\n\n请关闭一些其他程序后，再打开" + std::string(kProduct) + "。";
}

std::string LibraryLoadMessage(std::string_view library, std::string_view system_reason) {
  std::string text = "程序需要的文件“" + std::string(library) + "”找不到或无法使用，程序无法继续。\n\n" + ReinstallSteps();
  if (!system_reason.empty()) text += ForSupport(system_reason);
  return text;
}

std::string MissingFunctionMessage(std::string_view library, std::string_view function) {
  return "程序文件“" + std::string(library) + "”已损坏或者版本不对，程序无法继续。\n\n" + ReinstallSteps() +
         ForSupport("缺少 " + std::string(function));
}

std::optional<std::string> OfferedAddressFor(const std::string& message) {
  if (message == MissingRuntimeMessage()) return std::string(kRuntimeDownloadAddress);
  return std::nullopt;
}

}  // namespace rt
