#pragma once
// The engine's completion and event handlers: one small COM object per
// handler, calling a function of ours. Nothing thrown leaves Invoke: the
// engine's frames below it know nothing of C++ exceptions.
#include <functional>
#include <new>
#include <utility>

#include "runtime/windows/com_object.h"
#include "runtime/windows/web_view_sdk.h"

namespace rt {

template <class Interface, const IID* kIid, class... Args>
class WebViewHandler final : public ComObject<Interface, kIid> {
 public:
  using Function = std::function<HRESULT(Args...)>;
  explicit WebViewHandler(Function function) : function_(std::move(function)) {}

  // Pointers arrive as the engine lent them, with no reference added: a function that keeps one
  // past the call must take its own.
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return function_(args...);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      // A handler made with an empty function ends here too: std::function throws
      // bad_function_call.
      return E_UNEXPECTED;
    }
  }

 private:
  Function function_;
};

using EnvironmentCreatedHandler =
    WebViewHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                   &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCreatedHandler =
    WebViewHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                   &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using ScriptAddedHandler =
    WebViewHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                   &IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using NewWindowHandler =
    WebViewHandler<ICoreWebView2NewWindowRequestedEventHandler, &IID_ICoreWebView2NewWindowRequestedEventHandler,
                   ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using NavigationCompletedHandler =
    WebViewHandler<ICoreWebView2NavigationCompletedEventHandler, &IID_ICoreWebView2NavigationCompletedEventHandler,
                   ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using ProcessFailedHandler =
    WebViewHandler<ICoreWebView2ProcessFailedEventHandler, &IID_ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                   ICoreWebView2ProcessFailedEventArgs*>;
using MoveFocusRequestedHandler =
    WebViewHandler<ICoreWebView2MoveFocusRequestedEventHandler, &IID_ICoreWebView2MoveFocusRequestedEventHandler,
                   ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs*>;

}  // namespace rt
