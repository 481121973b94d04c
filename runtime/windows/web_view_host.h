#pragma once
// The engine inside the browser control's panel: its environment and
// controller, made at the panel's creation, set up as the control's settings
// say, and the page's process watched for failures.
#include <memory>
#include <optional>
#include <string>

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/web_view_loader.h"
#include "runtime/windows/web_view_sdk.h"

namespace rt {

class WebViewHost : public std::enable_shared_from_this<WebViewHost> {
 public:
  WebViewHost(HWND panel, std::wstring start_address);

  // Asks the engine for its environment and controller; they come while
  // messages are dispatched. False, with the player's text in Failure(), if
  // the engine cannot be asked at all.
  bool Start(CreateEnvironmentFunction create);

  // The controller exists and the page is loading.
  bool Ready() const { return static_cast<bool>(controller_); }
  // Why the engine could not be made; empty while it is on its way or made.
  // After a failed recovery the panel shows it in the page's place.
  const std::string& Failure() const { return failure_; }

  void Resize(const RECT& bounds);
  // The window holding the panel has moved, or its frame changed: the
  // engine places its own pop-ups (drop-down lists, the input method's
  // candidates) and its accessibility tree from there.
  void ParentMoved();
  // The panel has taken the keyboard focus: the page takes it on, at its
  // first or last element as Tab or Shift+Tab came into the control.
  void TakeFocus();
  // Lets go of the engine; nothing of it calls back after this.
  void Close();

 private:
  HRESULT OnEnvironment(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT OnController(HRESULT result, ICoreWebView2Controller* controller);
  void SetUp();
  void ServeFlashPlayer();
  void WatchNewWindows();
  void WatchProcessFailures();
  void WatchNavigations();
  void WatchFocusLeaving();
  HRESULT OnNewWindow(ICoreWebView2NewWindowRequestedEventArgs* args);
  HRESULT OnProcessFailed(ICoreWebView2ProcessFailedEventArgs* args);
  HRESULT OnFocusLeaving(ICoreWebView2MoveFocusRequestedEventArgs* args);
  void Recreate();
  void Fail(HRESULT result);
  RECT PanelBounds() const;

  HWND panel_;
  std::wstring start_address_;
  CreateEnvironmentFunction create_ = nullptr;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  std::string failure_;
  int recoveries_ = 0;  // since the last page that loaded well
  int generation_ = 0;  // a controller asked for before a recreation is not taken
  bool closed_ = false;
};

// The bundled player's host answered and its page scripts added to every
// document of `view`, if the program carries the player.
void ServeFlashPlayer(const ComPtr<ICoreWebView2>& view);

}  // namespace rt
