/*
 * Turns PNG bytes into a premultiplied 32-bit DIB section through the Windows Imaging Component.
 * DecodePng starts COM for the call, DecodePixels runs the bytes through stream, decoder, frame
 * and converter into a plain buffer, and that buffer is copied into the bitmap. A failed step
 * yields an empty image.
 */
#include "kit/windows/png_image.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>

namespace kit {
namespace {

// Holds one COM reference and releases it at the end of the scope. out() hands over the pointer
// without releasing it first, so each is filled once.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface** out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// The imaging factory is a COM object: COM is started for the decode when the
// thread has not started it, and stopped again after.
class ComForThisCall {
 public:
  // S_FALSE, for COM already started in this mode, counts as success and also needs its
  // CoUninitialize. A failure, as when the thread runs in another mode, leaves nothing to undo.
  ComForThisCall() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComForThisCall() {
    if (started_) CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool started_;
};

BitmapHandle TopDownBitmap(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top one, the order CopyPixels writes.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return BitmapHandle(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

// Premultiplied BGRA pixels of the PNG's first frame, or false.
bool DecodePixels(IWICImagingFactory* factory, const std::vector<std::uint8_t>& png, UINT& width, UINT& height,
                  std::vector<BYTE>& pixels) {
  ComRef<IWICStream> stream;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateStream(stream.out()))) return false;
  // The stream reads `png` in place, so the bytes must outlive it.
  if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()))))
    return false;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())))
    return false;
  if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height))) return false;
  // The 4096 limit also keeps the byte count well inside a UINT: 4096 x 4096 x 4 is 67,108,864.
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
  if (FAILED(factory->CreateFormatConverter(converter.out()))) return false;
  if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()));
}

}  // namespace

DecodedImage DecodePng(const std::vector<std::uint8_t>& png) {
  if (png.empty()) return {};
  // Declared before the factory so that the factory is released first, while COM is still running.
  ComForThisCall com;
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return {};
  UINT width = 0, height = 0;
  std::vector<BYTE> pixels;
  if (!DecodePixels(factory.get(), png, width, height, pixels)) return {};
  void* bits = nullptr;
  DecodedImage image{TopDownBitmap(static_cast<int>(width), static_cast<int>(height), &bits),
                     static_cast<int>(width), static_cast<int>(height)};
  if (!image) return {};
  // At 32 bits a pixel the DIB's rows have no padding, so both buffers are width * height * 4
  // bytes.
  std::memcpy(bits, pixels.data(), pixels.size());
  return image;
}

}  // namespace kit
