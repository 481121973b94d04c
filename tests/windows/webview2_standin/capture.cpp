#include "capture.h"

#include <string>

#include "record.h"
#include "shared_text.h"

namespace standin {

HRESULT STDMETHODCALLTYPE CapturePreview(ICoreWebView2_3*, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format,
                                         IStream* stream, ICoreWebView2CapturePreviewCompletedHandler* done) {
  Record("capture_preview").Field("format", static_cast<long long>(format)).Write();
  if (stream == nullptr || done == nullptr) return E_POINTER;
  stream->lpVtbl->AddRef(stream);
  done->lpVtbl->AddRef(done);
  RunLater([stream, done] {
    const std::string bytes = FileBytes(Environment(L"QZ_WEBVIEW2_STANDIN_PREVIEW"));
    // A failed capture may leave part of a picture in the stream.
    const std::string given = bytes.empty() ? std::string("\x89PNG\r\n") : bytes;
    ULONG written = 0;
    const HRESULT wrote = stream->lpVtbl->Write(stream, given.data(), static_cast<ULONG>(given.size()), &written);
    done->lpVtbl->Invoke(done, bytes.empty() ? E_FAIL : wrote);
    done->lpVtbl->Release(done);
    stream->lpVtbl->Release(stream);
  });
  return S_OK;
}

}  // namespace standin
