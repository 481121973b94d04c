#pragma once
// The engine's loader, WebView2Loader.dll, shipped beside the executable and
// loaded from there by its full path only.
#include <string>

#include "runtime/windows/web_view_sdk.h"

namespace rt {

using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                           ICoreWebView2EnvironmentOptions* options,
                                                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

inline constexpr const char* kWebViewLoader = "WebView2Loader.dll";

// The loader's entry point, the loader staying loaded for the rest of the
// process (the engine's objects run its code); null, with the player's text
// in `failure`, when the loader or its entry point is missing.
CreateEnvironmentFunction LoadWebViewLoader(std::string& failure);

}  // namespace rt
