#pragma once
// A GDI font for one of the skin's font descriptions: the first of its
// families the system has, at its size in points on the screen's resolution.
#include "kit/skin_model.h"
#include "kit/windows/gdi_handles.h"

namespace kit {

FontHandle MakeSkinFont(const FontSpec& wanted);

}  // namespace kit
