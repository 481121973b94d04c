#pragma once
// Drawing a skin's pictures with their transparency: stretched, tiled, or as
// a nine-slice face (corners kept, edges and middle stretched), the way the
// Linux half's style sheet places them.
#include <windows.h>

#include "kit/windows/png_image.h"

namespace kit {

void DrawStretched(HDC dc, const RECT& target, const DecodedImage& image);
// Stretched with its pixels blended (bilinear), as the Linux half's toolkit
// scales a background: a narrow picture spread over a wide bar stays smooth
// instead of falling into bands.
void DrawSmoothlyStretched(HDC dc, const RECT& target, const DecodedImage& image);
void DrawTiled(HDC dc, const RECT& target, const DecodedImage& image);
// Repeated left to right along the bottom edge of `target`, at its own height.
void DrawAlongBottom(HDC dc, const RECT& target, const DecodedImage& image);
// `slice` pixels of each edge of the image are the frame, drawn `target_slice`
// pixels wide (the slice at the window's scale); the middle fills the rest.
void DrawNineSlice(HDC dc, const RECT& target, const DecodedImage& image, int slice, int target_slice);
// The image at its own size, centred in `target` scaled to `size` pixels.
void DrawCentred(HDC dc, const RECT& target, const DecodedImage& image, int size);

}  // namespace kit
