#pragma once
// Turns a skin source into the skin itself: checks every name against the
// kit's vocabulary, every value against its range, and draws the images.
#include <string>

#include "kit/skin_model.h"

namespace skinc {

// Throws SourceError for the first mistake found.
kit::Skin CompileSkin(const std::string& source_text);

}  // namespace skinc
