#include "runtime/windows/check/page_talk.h"

#include <chrono>
#include <memory>

#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/wide_text.h"

namespace check {
namespace {

using MessageHandler =
    rt::WebViewHandler<ICoreWebView2WebMessageReceivedEventHandler, &IID_ICoreWebView2WebMessageReceivedEventHandler,
                       ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using ScriptHandler = rt::WebViewHandler<ICoreWebView2ExecuteScriptCompletedHandler,
                                         &IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using CaptureHandler = rt::WebViewHandler<ICoreWebView2CapturePreviewCompletedHandler,
                                          &IID_ICoreWebView2CapturePreviewCompletedHandler, HRESULT>;

// A result the engine may still deliver after the check stopped waiting.
template <class Value>
struct Later {
  bool done = false;
  Value value{};
};

}  // namespace

PageVerdict AwaitPageVerdict(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& address,
                             unsigned long timeout_ms) {
  auto verdict = std::make_shared<Later<std::string>>();
  auto handler = rt::MakeComObject<MessageHandler>(
      [verdict](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        LPWSTR text = nullptr;
        if (verdict->done || args == nullptr || FAILED(args->TryGetWebMessageAsString(&text)) || text == nullptr)
          return S_OK;
        verdict->value = rt::Utf8FromWide(text);
        CoTaskMemFree(text);
        // Only the check page's own verdict counts.
        verdict->done = verdict->value.starts_with("passed") || verdict->value.starts_with("failed");
        return S_OK;
      });
  EventRegistrationToken token{};
  PageVerdict result;
  if (FAILED(view->add_WebMessageReceived(handler.Get(), &token))) return result;
  const auto start = std::chrono::steady_clock::now();
  if (SUCCEEDED(view->Navigate(address.c_str())))
    result.answered = PumpUntil([&] { return verdict->done; }, timeout_ms);
  view->remove_WebMessageReceived(token);
  result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (result.answered) {
    result.passed = verdict->value.starts_with("passed");
    result.detail = verdict->value.size() > 7 ? verdict->value.substr(7) : "";
  }
  verdict->done = true;
  return result;
}

bool NavigateAndWait(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& address, unsigned long timeout_ms) {
  using Completed = rt::NavigationCompletedHandler;
  auto outcome = std::make_shared<Later<BOOL>>();
  auto handler = rt::MakeComObject<Completed>(
      [outcome](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
        if (outcome->done || args == nullptr) return S_OK;
        args->get_IsSuccess(&outcome->value);
        outcome->done = true;
        return S_OK;
      });
  EventRegistrationToken token{};
  if (FAILED(view->add_NavigationCompleted(handler.Get(), &token))) return false;
  const bool answered = SUCCEEDED(view->Navigate(address.c_str())) && PumpUntil([&] { return outcome->done; }, timeout_ms);
  view->remove_NavigationCompleted(token);
  const bool success = answered && outcome->value;
  outcome->done = true;
  return success;
}

std::string ScriptResult(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& script, unsigned long timeout_ms) {
  auto result = std::make_shared<Later<std::string>>();
  auto handler = rt::MakeComObject<ScriptHandler>([result](HRESULT error, LPCWSTR json) -> HRESULT {
    if (result->done) return S_OK;
    if (SUCCEEDED(error) && json != nullptr) result->value = rt::Utf8FromWide(json);
    result->done = true;
    return S_OK;
  });
  if (FAILED(view->ExecuteScript(script.c_str(), handler.Get()))) return {};
  const bool answered = PumpUntil([&] { return result->done; }, timeout_ms);
  result->done = true;
  return answered ? result->value : std::string();
}

std::string CapturePicture(const rt::ComPtr<ICoreWebView2>& view, unsigned long timeout_ms) {
  rt::ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()))) return {};
  auto finished = std::make_shared<Later<HRESULT>>();
  auto handler = rt::MakeComObject<CaptureHandler>([finished](HRESULT error) -> HRESULT {
    finished->value = error;
    finished->done = true;
    return S_OK;
  });
  if (FAILED(view->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, stream.Get(), handler.Get())))
    return {};
  // The engine writes into the stream until it calls back: a late answer
  // still finds the stream, held by nobody else.
  if (!PumpUntil([&] { return finished->done; }, timeout_ms) || FAILED(finished->value)) return {};
  STATSTG about{};
  if (FAILED(stream->Stat(&about, STATFLAG_NONAME)) || about.cbSize.QuadPart > 64u * 1024 * 1024) return {};
  std::string bytes(static_cast<std::size_t>(about.cbSize.QuadPart), '\0');
  const LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read))) return {};
  bytes.resize(read);
  return bytes;
}

}  // namespace check
