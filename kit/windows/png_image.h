#pragma once
// A skin's PNG as a bitmap GDI can blend: 32 bits a pixel, top-down, alpha
// premultiplied (what AlphaBlend wants). Decoded by the system's imaging
// component, so the kit carries no image decoder of its own.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "kit/windows/gdi_handles.h"

namespace kit {

struct DecodedImage {
  BitmapHandle bitmap;
  int width = 0, height = 0;
  explicit operator bool() const { return bitmap != nullptr; }
};

// An empty image when the bytes are not a PNG the system can decode.
DecodedImage DecodePng(const std::vector<std::uint8_t>& png);

}  // namespace kit
