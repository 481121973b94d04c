#pragma once
// A GDI font for one of the skin's font descriptions: the first of its
// families the system has, at its size in points at `dpi` (the resolution the
// window it is drawn in was laid out for).
#include "kit/skin_model.h"
#include "kit/windows/gdi_handles.h"

namespace kit {

FontHandle MakeSkinFont(const FontSpec& wanted, int dpi);

}  // namespace kit
