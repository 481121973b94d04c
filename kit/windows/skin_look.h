#pragma once
// A skin made ready for GDI: its pictures decoded, its fonts made, its colours
// looked up with the same fallbacks as the Linux half uses. Everything a
// look holds is freed with it.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kit/skin_model.h"
#include "kit/windows/gdi_handles.h"
#include "kit/windows/png_image.h"

namespace kit {

class SkinLook {
 public:
  // Null when a font cannot be made. A picture the system cannot decode is
  // left out, and what it would have drawn is drawn plainly instead.
  static std::unique_ptr<SkinLook> Make(Skin skin);
  SkinLook() = default;  // empty: use Make

  COLORREF Colour(std::string_view name) const;  // without its transparency
  kit::Colour Rgba(std::string_view name) const;
  int Metric(std::string_view name) const;
  // A size of the skin's (in pixels at 96 DPI) at `dpi`.
  int Pixels(std::string_view name, int dpi) const;
  const DecodedImage* Image(std::string_view name) const;
  // `name` if the skin has it, else `fallback` (which may be missing too).
  const DecodedImage* ImageOr(std::string_view name, std::string_view fallback) const;
  // The skin's fonts at `dpi`, made the first time a window of that DPI asks.
  HFONT BodyFont(int dpi) const { return FontAt(body_fonts_, "body", dpi); }
  HFONT TitleFont(int dpi) const { return FontAt(title_fonts_, "title", dpi); }

 private:
  Skin skin_;
  std::map<std::string, DecodedImage, std::less<>> images_;
  using FontsByDpi = std::map<int, FontHandle>;
  HFONT FontAt(FontsByDpi& fonts, std::string_view role, int dpi) const;
  mutable FontsByDpi body_fonts_, title_fonts_;
};

}  // namespace kit
