#pragma once
// The view's picture: the stand-in draws no page, so the test hands it the
// PNG file to give.
#include "engine.h"

namespace standin {

// ICoreWebView2::CapturePreview: later, as the engine does, writes the file
// QZ_WEBVIEW2_STANDIN_PREVIEW names into the stream and calls back; without
// such a file the capture fails, with a few bytes left in the stream.
HRESULT STDMETHODCALLTYPE CapturePreview(ICoreWebView2_3* self, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format,
                                         IStream* stream, ICoreWebView2CapturePreviewCompletedHandler* done);

}  // namespace standin
