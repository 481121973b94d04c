#include "runtime/windows/web_view_rules.h"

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

}  // namespace rt
