#include "runtime/windows/web_view_new_window.h"

#include <objbase.h>

#include <memory>

#include "runtime/windows/web_view_rules.h"

namespace rt {
namespace {

struct TaskMemory {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using TaskText = std::unique_ptr<wchar_t, TaskMemory>;

}  // namespace

std::optional<std::string> TakeNewWindowRequest(ICoreWebView2NewWindowRequestedEventArgs& request) {
  request.put_Handled(TRUE);
  BOOL user_initiated = FALSE;
  if (FAILED(request.get_IsUserInitiated(&user_initiated)) || !user_initiated) return std::nullopt;
  wchar_t* uri = nullptr;
  if (FAILED(request.get_Uri(&uri)) || uri == nullptr) return std::nullopt;
  const TaskText owned(uri);
  return AddressForSystemBrowser(uri);
}

}  // namespace rt
