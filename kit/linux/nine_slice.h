#pragma once
// GTK 3 draws a border image's edges and corners but never its middle. The
// kit cuts the middle out of each button face and paints it as the
// background, so a face looks as drawn at any size.
#include <cstdint>
#include <vector>

#include "kit/skin_model.h"

namespace kit {

// The part of `image` inside a `slice`-pixel frame, as PNG; empty when the
// image is not a PNG or is too small to have a middle.
std::vector<std::uint8_t> MiddleOfImage(const Image& image, int slice);

// Adds "<face>.middle" for each button face the skin has.
void AddButtonMiddles(Skin& skin);

}  // namespace kit
