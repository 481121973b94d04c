#include "runtime/windows/web_view_host.h"

#include <objbase.h>

#include <utility>

#include "runtime/runtime.h"
#include "runtime/windows/error_texts.h"
#include "runtime/windows/system_browser.h"
#include "runtime/windows/web_view_flash.h"
#include "runtime/windows/web_view_focus.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/web_view_new_window.h"
#include "runtime/windows/web_view_options.h"
#include "runtime/windows/web_view_player_host.h"
#include "runtime/windows/web_view_rules.h"
#include "runtime/windows/web_view_scale.h"

namespace rt {
namespace {

// FOLDERID_LocalAppData.
constexpr GUID kLocalAppData = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
constexpr double kMiddleTextSize = 1.0;  // the old scale's middle step, 100 %

// Frees text that the shell or the engine allocated with the COM task allocator and left to the
// caller.
struct TaskMemory {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using TaskText = std::unique_ptr<wchar_t, TaskMemory>;

std::wstring LocalAppData() {
  using KnownFolderFunction = HRESULT(WINAPI*)(REFGUID, DWORD, HANDLE, PWSTR*);
  const auto known_folder =
      reinterpret_cast<KnownFolderFunction>(FunctionByName("shell32.dll", "SHGetKnownFolderPath"));
  wchar_t* path = nullptr;
  const HRESULT result = known_folder(kLocalAppData, 0, nullptr, &path);
  // Owned before the result is looked at, as the shell wants the buffer freed whether or not the
  // call succeeded.
  const TaskText owned(path);
  return SUCCEEDED(result) && path != nullptr ? std::wstring(path) : std::wstring();
}

}  // namespace

WebViewHost::WebViewHost(HWND panel, std::wstring start_address)
    : panel_(panel), start_address_(std::move(start_address)) {}

bool WebViewHost::Start(CreateEnvironmentFunction create) {
  create_ = create;
  const std::wstring local = LocalAppData();
  if (local.empty()) {
    failure_ = DataFolderMissingMessage();
    return false;
  }
  const int generation = ++generation_;
  std::weak_ptr<WebViewHost> self = weak_from_this();
  auto handler = MakeComObject<EnvironmentCreatedHandler>(
      [self, generation](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        const auto host = self.lock();
        if (!host || host->closed_ || host->generation_ != generation) return S_OK;
        return host->OnEnvironment(result, environment);
      });
  const HRESULT result =
      create(nullptr, WebViewDataFolder(local).c_str(), GameWebViewOptions().Get(), handler.Get());
  if (FAILED(result)) Fail(result);
  return failure_.empty();
}

void WebViewHost::Fail(HRESULT result) {
  // No runtime on the machine: the loader finds no engine to start.
  failure_ = result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? MissingRuntimeMessage() : EngineFailureMessage(result);
  // A failed recovery: the panel says why in the page's place.
  InvalidateRect(panel_, nullptr, TRUE);
}

HRESULT WebViewHost::OnEnvironment(HRESULT result, ICoreWebView2Environment* environment) {
  if (FAILED(result) || environment == nullptr) {
    // A success code with a null pointer still has to reach Fail as an error, hence E_POINTER. The
    // engine is answered S_OK because the failure is already recorded in failure_.
    Fail(FAILED(result) ? result : E_POINTER);
    return S_OK;
  }
  const int generation = generation_;
  std::weak_ptr<WebViewHost> self = weak_from_this();
  auto handler = MakeComObject<ControllerCreatedHandler>(
      [self, generation](HRESULT made, ICoreWebView2Controller* controller) -> HRESULT {
        const auto host = self.lock();
        if (!host || host->closed_ || host->generation_ != generation) {
          // Nobody else will take this controller, so it is closed here rather than left in the
          // panel.
          if (controller != nullptr) controller->Close();
          return S_OK;
        }
        return host->OnController(made, controller);
      });
  const HRESULT asked = environment->CreateCoreWebView2Controller(panel_, handler.Get());
  if (FAILED(asked)) Fail(asked);
  return S_OK;
}

HRESULT WebViewHost::OnController(HRESULT result, ICoreWebView2Controller* controller) {
  if (FAILED(result) || controller == nullptr) {
    Fail(FAILED(result) ? result : E_POINTER);
    return S_OK;
  }
  ComPtr<ICoreWebView2> view;
  const HRESULT got = controller->get_CoreWebView2(view.Out());
  if (FAILED(got) || !view) {
    controller->Close();
    Fail(FAILED(got) ? got : E_NOINTERFACE);
    return S_OK;
  }
  // Set only once both controller and view are in hand: Ready() goes by controller_, and SetUp
  // uses both without checking.
  controller_ = ComPtr<ICoreWebView2Controller>::Share(controller);
  view_ = std::move(view);
  SetUp();
  return S_OK;
}

RECT WebViewHost::PanelBounds() const {
  RECT client{};
  GetClientRect(panel_, &client);
  return client;
}

// The control's settings: the middle text size, the page's script dialogs
// shown, then the start address at once.
void WebViewHost::SetUp() {
  controller_->put_Bounds(PanelBounds());
  ScaleToWindow(*controller_.Get(), panel_, kMiddleTextSize);
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(view_->get_Settings(settings.Out())) && settings) {
    settings->put_IsScriptEnabled(TRUE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
  }
  ServeFlashPlayer();
  WatchNewWindows();
  WatchProcessFailures();
  WatchNavigations();
  WatchFocusLeaving();
  if (!start_address_.empty()) view_->Navigate(start_address_.c_str());
}

void ServeFlashPlayer(const ComPtr<ICoreWebView2>& view) {
  const auto player = InstalledFlashPlayerPages();
  if (!player) return;
  AnswerPlayerHost(view, *player);
  for (const std::wstring& script : player->scripts) {
    auto added = MakeComObject<ScriptAddedHandler>([](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
    view->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.Get());
  }
}

void WebViewHost::ServeFlashPlayer() { rt::ServeFlashPlayer(view_); }

void WebViewHost::WatchNewWindows() {
  std::weak_ptr<WebViewHost> self = weak_from_this();
  auto handler = MakeComObject<NewWindowHandler>(
      [self](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        const auto host = self.lock();
        return host && args != nullptr ? host->OnNewWindow(args) : S_OK;
      });
  // The token is not kept, as nothing here removes the handler again.
  EventRegistrationToken token{};
  view_->add_NewWindowRequested(handler.Get(), &token);
}

HRESULT WebViewHost::OnNewWindow(ICoreWebView2NewWindowRequestedEventArgs* args) {
  if (const auto address = TakeNewWindowRequest(*args)) OpenInSystemBrowser(*address);
  return S_OK;
}

void WebViewHost::WatchProcessFailures() {
  std::weak_ptr<WebViewHost> self = weak_from_this();
  auto handler = MakeComObject<ProcessFailedHandler>(
      [self](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
        const auto host = self.lock();
        return host && args != nullptr ? host->OnProcessFailed(args) : S_OK;
      });
  EventRegistrationToken token{};
  view_->add_ProcessFailed(handler.Get(), &token);
}

HRESULT WebViewHost::OnProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
  // Reloads and recreations draw on one count. With recoveries_ at 0 a lost render process reloads
  // the page and makes it 1; a second loss before a page loads well gets None.
  switch (RecoveryFor(static_cast<int>(kind), recoveries_)) {
    case Recovery::Reload:
      ++recoveries_;
      view_->Reload();
      break;
    case Recovery::Recreate:
      ++recoveries_;
      Recreate();
      break;
    case Recovery::None:
      break;
  }
  return S_OK;
}

// A page that loaded well gives back the recoveries: a crash hours later is
// recovered from as the first one was.
void WebViewHost::WatchNavigations() {
  std::weak_ptr<WebViewHost> self = weak_from_this();
  auto handler = MakeComObject<NavigationCompletedHandler>(
      [self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
        const auto host = self.lock();
        BOOL success = FALSE;
        if (host && args != nullptr && SUCCEEDED(args->get_IsSuccess(&success)) && success) host->recoveries_ = 0;
        return S_OK;
      });
  EventRegistrationToken token{};
  view_->add_NavigationCompleted(handler.Get(), &token);
}

void WebViewHost::WatchFocusLeaving() {
  std::weak_ptr<WebViewHost> self = weak_from_this();
  auto handler = MakeComObject<MoveFocusRequestedHandler>(
      [self](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) -> HRESULT {
        const auto host = self.lock();
        return host && args != nullptr ? host->OnFocusLeaving(args) : S_OK;
      });
  EventRegistrationToken token{};
  controller_->add_MoveFocusRequested(handler.Get(), &token);
}

HRESULT WebViewHost::OnFocusLeaving(ICoreWebView2MoveFocusRequestedEventArgs* args) {
  PassFocusOutOfPage(panel_, *args);
  return S_OK;
}

// The engine's own process is gone, and its controller with it: a new
// environment and controller, told of later, as at the start.
void WebViewHost::Recreate() {
  if (controller_) controller_->Close();
  controller_.Reset();
  view_.Reset();
  // Start returns true only if failure_ is empty, so an old text must not survive into the new
  // attempt.
  failure_.clear();
  if (create_ != nullptr) Start(create_);
}

void WebViewHost::Resize(const RECT& bounds) {
  if (controller_) controller_->put_Bounds(bounds);
}

void WebViewHost::ParentMoved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebViewHost::TakeFocus() {
  if (controller_) PassFocusIntoPage(*controller_.Get());
}

// closed_ is set first and never cleared: an environment or controller still on its way is turned
// away when it comes, and starting this host again has no effect. A second call finds controller_
// empty and does nothing more.
void WebViewHost::Close() {
  closed_ = true;
  if (controller_) controller_->Close();
  controller_.Reset();
  view_.Reset();
}

}  // namespace rt
