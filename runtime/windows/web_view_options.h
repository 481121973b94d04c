#pragma once
// What the program asks of the engine's environment: the language and the
// browser's own switches. Written by hand: the SDK's helper needs MSVC's
// template library.
#include <string>

#include "runtime/windows/com_object.h"
#include "runtime/windows/web_view_sdk.h"

namespace rt {

class WebViewOptions final : public ComObject<ICoreWebView2EnvironmentOptions, &IID_ICoreWebView2EnvironmentOptions> {
 public:
  WebViewOptions(std::wstring browser_arguments, std::wstring language, std::wstring target_version);

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

 private:
  std::wstring browser_arguments_;
  std::wstring language_;
  std::wstring target_version_;
  BOOL single_sign_on_ = FALSE;
};

// The options the game's engine is started with.
ComPtr<WebViewOptions> GameWebViewOptions();

}  // namespace rt
