#pragma once
// The stand-in engine's objects, written against the SDK's C form of its
// interfaces: every method the program does not use answers E_NOTIMPL.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <objidl.h>
#include <oaidl.h>
#ifndef DECLSPEC_XFGVIRT
#define DECLSPEC_XFGVIRT(base, func)
#endif
#include <WebView2.h>

#include <functional>

namespace standin {

// Runs `task` from the thread's messages, after `delay_ms` (0: at once), as
// the engine answers.
void RunLater(std::function<void()> task, UINT delay_ms = 0);

// Starts the environment as QZ_WEBVIEW2_STANDIN_MODE says: "normal" (or
// unset) answers, "never" never does, "no-runtime" fails as the real loader
// does on a machine without the runtime, "environment-fails" and
// "controller-fails" take the request and answer it later with a failure.
HRESULT CreateEnvironment(PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace standin
