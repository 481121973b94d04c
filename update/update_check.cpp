#include "update/update_check.h"

#include "app/build_settings.h"
#include "app/globals.h"
#include "core/text_ops.h"
#include "net/fetch.h"
#include "runtime/runtime.h"
#include "winapi/message_box.h"
#include "winapi/shell.h"

const Text UpdateServerHost = QZ_UPDATE_SERVER_HOST_VALUE;
// A path of this release's own: the maker retires one release by changing
// only its file.
const Text VersionFlagPath = QZ_VERSION_FLAG_PATH_VALUE;

namespace {

const Text kExpectedFlag = "1";
// 发现官网出新版本啦！点击确定下载最新版！ in code page 936.
const Text kNoticeText =
    "\xB7\xA2\xCF\xD6\xB9\xD9\xCD\xF8\xB3\xF6\xD0\xC2\xB0\xE6\xB1\xBE\xC0\xB2\xA3\xA1"
    "\xB5\xE3\xBB\xF7\xC8\xB7\xB6\xA8\xCF\xC2\xD4\xD8\xD7\xEE\xD0\xC2\xB0\xE6\xA3\xA1";
const Text kNoticeCaption;
constexpr int kNoticeTimeoutMs = 5000;
constexpr DWORD kPauseAfterNoticeMs = 500;
constexpr int kExitCode = 0;

Text UpdateFileAddress(const Text& path) { return "http://" + UpdateServerHost + path; }

}  // namespace

bool IsWebAddress(const Text& address) {
  return LowerAscii(FirstBytes(address, 7)) == "http://" || LowerAscii(FirstBytes(address, 8)) == "https://";
}

bool IsCurrentVersion(const Text& flag) { return flag == kExpectedFlag; }

void FetchUpdateInfo() {
  UpdatePageAddress = FetchWebText(UpdateFileAddress("/yz/zxb.txt"));
  VersionFlag = FetchWebText(UpdateFileAddress(VersionFlagPath));
}

void ShowTimedMessage(const Text& text, const Text& caption, int milliseconds) {
  MessageBoxTimeoutA(nullptr, text.c_str(), caption.c_str(), MB_OK, 0, static_cast<DWORD>(milliseconds));
}

void EnforceUpdate() {
  // An empty flag, or a "1" followed by a line break, does not match either and ends the program.
  if (IsCurrentVersion(VersionFlag)) return;
  ShowTimedMessage(kNoticeText, kNoticeCaption, kNoticeTimeoutMs);
  Sleep(kPauseAfterNoticeMs);
  // The "open" verb would also start a local file or program, so anything but a web address is
  // skipped.
  if (IsWebAddress(UpdatePageAddress))
    ShellExecuteA(nullptr, "open", UpdatePageAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  rt::End(kExitCode);
}
