// The loader's entry points, as the real WebView2Loader.dll exports them.
#include <cstring>

#include "engine.h"
#include "record.h"

namespace {

constexpr const wchar_t* kStandInVersion = L"156.0.4314.35 stand-in";

bool NoRuntime() { return standin::Environment(L"QZ_WEBVIEW2_STANDIN_MODE") == L"no-runtime"; }

}  // namespace

extern "C" {

// Not the real loader's: the release check asks for it to tell, in its
// report, that it ran on this stand-in and not on the engine.
__declspec(dllexport) int QzWebView2StandIn() { return 1; }

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // An exception must not cross the exported C boundary into the calling program, so whatever the
  // engine throws, such as a failed allocation, becomes a failure code here.
  try {
    return standin::CreateEnvironment(browser_folder, user_data_folder, options, handler);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

__declspec(dllexport) HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (version == nullptr) return E_POINTER;
  *version = nullptr;
  // The caller's pointer is already null at this point, so a failure leaves nothing to free.
  if (NoRuntime()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // The size counts the terminating null. The copy comes from the COM task allocator, so the
  // caller frees it with CoTaskMemFree.
  const std::size_t bytes = (std::wcslen(kStandInVersion) + 1) * sizeof(wchar_t);
  *version = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*version == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*version, kStandInVersion, bytes);
  return S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CompareBrowserVersions(PCWSTR first, PCWSTR second, int* result) {
  if (first == nullptr || second == nullptr || result == nullptr) return E_INVALIDARG;
  // wcscmp promises a sign and no particular magnitude, so the result is narrowed to exactly -1, 0
  // or 1.
  const int order = std::wcscmp(first, second);
  *result = order < 0 ? -1 : order > 0 ? 1 : 0;
  return S_OK;
}

}  // extern "C"
