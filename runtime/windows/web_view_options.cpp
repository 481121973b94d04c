#include "runtime/windows/web_view_options.h"

#include <objbase.h>

#include <cstring>
#include <new>

namespace rt {
namespace {

// Flash games played their sounds from the first frame, with no click first.
constexpr const wchar_t* kBrowserArguments = L"--autoplay-policy=no-user-gesture-required";
// The engine reads a page that declares no encoding in its language's
// default: the Chinese one is GBK, as the game's old pages were written for.
constexpr const wchar_t* kLanguage = L"zh-CN";
// The oldest engine that offers everything the program uses: that of the
// SDK it was built with (the build reads it from the SDK).
constexpr const wchar_t* kTargetVersion = QZ_WEBVIEW2_TARGET_VERSION;

// A copy the caller frees with CoTaskMemFree.
HRESULT HandOut(const std::wstring& text, LPWSTR* value) {
  if (value == nullptr) return E_POINTER;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*value == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*value, text.c_str(), bytes);
  return S_OK;
}

HRESULT Keep(LPCWSTR value, std::wstring& kept) {
  try {
    kept = value != nullptr ? value : L"";
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

WebViewOptions::WebViewOptions(std::wstring browser_arguments, std::wstring language, std::wstring target_version)
    : browser_arguments_(std::move(browser_arguments)),
      language_(std::move(language)),
      target_version_(std::move(target_version)) {}

HRESULT WebViewOptions::get_AdditionalBrowserArguments(LPWSTR* value) { return HandOut(browser_arguments_, value); }
HRESULT WebViewOptions::put_AdditionalBrowserArguments(LPCWSTR value) { return Keep(value, browser_arguments_); }
HRESULT WebViewOptions::get_Language(LPWSTR* value) { return HandOut(language_, value); }
HRESULT WebViewOptions::put_Language(LPCWSTR value) { return Keep(value, language_); }
HRESULT WebViewOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) { return HandOut(target_version_, value); }
HRESULT WebViewOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) { return Keep(value, target_version_); }

HRESULT WebViewOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  if (allow == nullptr) return E_POINTER;
  *allow = single_sign_on_;
  return S_OK;
}

HRESULT WebViewOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  single_sign_on_ = allow;
  return S_OK;
}

ComPtr<WebViewOptions> GameWebViewOptions() {
  return MakeComObject<WebViewOptions>(kBrowserArguments, kLanguage, kTargetVersion);
}

}  // namespace rt
