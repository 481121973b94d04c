#include "runtime/windows/check/picture_pixels.h"

#include <windows.h>
#include <wincodec.h>

#include <vector>

#include "runtime/windows/com_ptr.h"

namespace check {

long CountColour(const std::string& png, unsigned char red, unsigned char green, unsigned char blue) {
  rt::ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Out()))))
    return -1;
  rt::ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()))) return -1;
  ULONG written = 0;
  if (FAILED(stream->Write(png.data(), static_cast<ULONG>(png.size()), &written))) return -1;
  const LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  rt::ComPtr<IWICBitmapDecoder> decoder;
  rt::ComPtr<IWICBitmapFrameDecode> frame;
  rt::ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)))
    return -1;
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384)
    return -1;
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()))) return -1;
  long count = 0;
  for (std::size_t at = 0; at < pixels.size(); at += 4)
    if (pixels[at] == blue && pixels[at + 1] == green && pixels[at + 2] == red) ++count;
  return count;
}

long BoardPixels(const std::string& png) { return CountColour(png, kBoardColour[0], kBoardColour[1], kBoardColour[2]); }

}  // namespace check
