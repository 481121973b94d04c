#include "kit/windows/skin_look.h"

#include <utility>

#include "kit/skin_vocabulary.h"
#include "kit/windows/skin_font.h"

namespace kit {

std::unique_ptr<SkinLook> SkinLook::Make(Skin skin) {
  auto look = std::make_unique<SkinLook>();
  look->body_font_ = MakeSkinFont(Font(skin, "body"));
  look->title_font_ = MakeSkinFont(Font(skin, "title"));
  if (!look->body_font_ || !look->title_font_) return nullptr;
  for (const auto& [name, image] : skin.images) {
    DecodedImage decoded = DecodePng(image.png);
    if (decoded) look->images_.emplace(name, std::move(decoded));
  }
  look->skin_ = std::move(skin);
  return look;
}

COLORREF SkinLook::Colour(std::string_view name) const {
  const kit::Colour colour = PaletteColour(skin_, name);
  return RGB(colour.red, colour.green, colour.blue);
}

kit::Colour SkinLook::Rgba(std::string_view name) const { return PaletteColour(skin_, name); }

int SkinLook::Metric(std::string_view name) const { return kit::Metric(skin_, name); }

const DecodedImage* SkinLook::Image(std::string_view name) const {
  auto found = images_.find(name);
  return found == images_.end() ? nullptr : &found->second;
}

const DecodedImage* SkinLook::ImageOr(std::string_view name, std::string_view fallback) const {
  const DecodedImage* image = Image(name);
  return image != nullptr ? image : Image(fallback);
}

}  // namespace kit
