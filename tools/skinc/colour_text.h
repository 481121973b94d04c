#pragma once
#include <string>

#include "kit/skin_model.h"

namespace skinc {
// "#rgb", "#rrggbb", "#rrggbbaa" or "transparent"; throws std::invalid_argument.
kit::Colour ParseColour(const std::string& text);
}  // namespace skinc
