/*
 * Holds a skin with its GDI resources, made up front in Make and, for fonts at further DPIs, on
 * first request. Lookups by name go to the skin or the decoded images; the pointers and skin fonts
 * handed out stay owned by the look.
 */
#include "kit/windows/skin_look.h"

#include <utility>

#include "kit/skin_vocabulary.h"
#include "kit/windows/skin_font.h"
#include "runtime/windows/layout_dpi.h"

namespace kit {

std::unique_ptr<SkinLook> SkinLook::Make(Skin skin) {
  auto look = std::make_unique<SkinLook>();
  const int dpi = rt::SystemDpi();
  // Made before any picture is decoded, so a skin whose fonts cannot be created fails early.
  look->body_fonts_[dpi] = MakeSkinFont(Font(skin, "body"), dpi);
  look->title_fonts_[dpi] = MakeSkinFont(Font(skin, "title"), dpi);
  if (!look->body_fonts_[dpi] || !look->title_fonts_[dpi]) return nullptr;
  for (const auto& [name, image] : skin.images) {
    DecodedImage decoded = DecodePng(image.png);
    if (decoded) look->images_.emplace(name, std::move(decoded));
  }
  // Moved last, since the fonts and pictures above are read from `skin`.
  look->skin_ = std::move(skin);
  return look;
}

COLORREF SkinLook::Colour(std::string_view name) const {
  const kit::Colour colour = PaletteColour(skin_, name);
  return RGB(colour.red, colour.green, colour.blue);
}

kit::Colour SkinLook::Rgba(std::string_view name) const { return PaletteColour(skin_, name); }

int SkinLook::Metric(std::string_view name) const { return kit::Metric(skin_, name); }

int SkinLook::Pixels(std::string_view name, int dpi) const { return rt::AtDpi(Metric(name), dpi); }

// A font that cannot be made at another DPI leaves the system's at that size.
HFONT SkinLook::FontAt(FontsByDpi& fonts, std::string_view role, int dpi) const {
  // A failed font leaves a null entry, so the next request tries again.
  FontHandle& font = fonts[dpi];
  if (!font) font = MakeSkinFont(Font(skin_, role), dpi);
  return font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The pointer stays valid as long as the look, as images_ is not changed after Make.
const DecodedImage* SkinLook::Image(std::string_view name) const {
  auto found = images_.find(name);
  return found == images_.end() ? nullptr : &found->second;
}

const DecodedImage* SkinLook::ImageOr(std::string_view name, std::string_view fallback) const {
  const DecodedImage* image = Image(name);
  return image != nullptr ? image : Image(fallback);
}

}  // namespace kit
