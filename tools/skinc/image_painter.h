#pragma once
// Draws one skin image from its source lines, in order, and returns it as PNG.
// The drawing steps are listed in resources/skins/README.md.
#include <cstdint>
#include <vector>

#include "tools/skinc/skin_source.h"

namespace skinc {

// Throws SourceError naming the line of a bad step.
std::vector<std::uint8_t> PaintImage(const SourceSection& section);

}  // namespace skinc
