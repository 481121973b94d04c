#pragma once
// Writes a skin in the .SHE format (kit/FORMAT.md). Used by the skin compiler
// and by tests; it writes what it is given, so a caller that wants a valid
// file reads the result back with ReadSkin.
#include <cstdint>
#include <vector>

#include "kit/skin_model.h"

namespace kit {

std::vector<std::uint8_t> WriteSkin(const Skin& skin);

}  // namespace kit
