#pragma once
// The stand-in's side of the program's own answers to requests: the filters
// it adds, the handlers it registers, and the requests the test has the
// stand-in raise (each recorded with the answer the program gave).
#include "engine.h"

#include <string>

namespace standin {

// The view's table with the request filters and handlers added: the methods
// of `base`, then those of the later view interfaces.
ICoreWebView2_3Vtbl* WithResourceRequests(const ICoreWebView2_3Vtbl& base);

// Whether the view answers for the interface that takes request source kinds
// (QZ_WEBVIEW2_STANDIN_SOURCE_KINDS=none stands in for an older runtime).
bool ViewTakesSourceKinds();

// "SOURCE CONTEXT ADDRESS": raises WebResourceRequested as the engine would
// for a request of that source ("top", "frame" for a frame of another
// origin, "worker", "shared-worker", "service-worker") and resource context
// (a number), and records what the program answered.
void RaiseResourceRequest(void* view, const std::string& line);

// Lets go of the view's request handlers.
void ReleaseResourceHandlers(void* view);

// ICoreWebView2Environment::CreateWebResourceResponse.
HRESULT STDMETHODCALLTYPE CreateResourceResponse(ICoreWebView2Environment* self, IStream* content, int status,
                                                 LPCWSTR reason, LPCWSTR headers,
                                                 ICoreWebView2WebResourceResponse** response);

}  // namespace standin
