#pragma once
// What the check asks of a page on the real engine: its verdict, posted by
// the check page itself, a script's result, and a picture of the view.
#include <string>

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/web_view_sdk.h"

namespace check {

struct PageVerdict {
  bool answered = false;  // the page posted its verdict in time
  bool passed = false;
  std::string detail;  // what the page saw, as it wrote it
  double ms = 0;       // from the navigation to the verdict
};

// Opens `address` and waits for the page's message "passed ..." or
// "failed ...".
PageVerdict AwaitPageVerdict(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& address,
                             unsigned long timeout_ms);

// Opens `address` and waits until its navigation has completed; false on a
// failed or late one.
bool NavigateAndWait(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& address, unsigned long timeout_ms);

// The JSON text of a script's result in the top document; empty on failure
// or time out.
std::string ScriptResult(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& script, unsigned long timeout_ms);

// The view's picture as PNG bytes (CapturePreview); empty if it gave none.
std::string CapturePicture(const rt::ComPtr<ICoreWebView2>& view, unsigned long timeout_ms);

}  // namespace check
