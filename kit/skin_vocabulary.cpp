/*
 * Holds the tables of known names with their defaults and limits, and answers lookups by combining
 * them with a skin. A lookup takes the skin's own value if there is one and the table's otherwise;
 * numbers and font sizes are then clamped. The skin is never changed, so out-of-range values stay
 * in it and are corrected at each lookup. The tables are built on first use and constant from then
 * on, which lets lookups hold pointers into them.
 */
#include "kit/skin_vocabulary.h"

#include <algorithm>

namespace kit {
namespace {

// Red is the top byte and alpha the lowest: 0xFFFFFF33 is white with alpha 0x33, that is 51 of 255
// or 20 percent.
constexpr Colour Rgba(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

const std::string kDefaultFamilies = "WenQuanYi Micro Hei, Noto Sans CJK SC, sans-serif";

// A linear search, enough for tables this short. Null means that the name is unknown.
template <typename Entry>
const Entry* FindEntry(const std::vector<Entry>& entries, std::string_view name) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

}  // namespace

// A row with a fallback leaves its colour as {}, because PaletteColour follows the fallback and
// does not read the value.
const std::vector<PaletteName>& PaletteNames() {
  static const std::vector<PaletteName> names = {
      {"window.bg", "", Rgba(0xF0F0F0FF)},       {"window.fg", "", Rgba(0x202020FF)},
      {"frame.border", "", Rgba(0x707070FF)},    {"title.bg", "", Rgba(0x3070C0FF)},
      {"title.fg", "", Rgba(0xFFFFFFFF)},        {"title.shadow", "", Rgba(0x00000000)},
      {"titlebutton.fg", "title.fg", {}},         {"titlebutton.hover", "", Rgba(0xFFFFFF33)},
      {"titlebutton.pressed", "", Rgba(0x00000033)}, {"close.hover", "", Rgba(0xD03030FF)},
      {"close.pressed", "", Rgba(0xA02020FF)},   {"close.fg", "", Rgba(0xFFFFFFFF)},
      {"button.fg", "window.fg", {}},            {"button.fg-hover", "button.fg", {}},
      {"button.fg-pressed", "button.fg", {}},    {"button.bg", "", Rgba(0xE4E4E4FF)},
      {"button.border", "", Rgba(0x8A8A8AFF)},   {"focus", "", Rgba(0x3070C0FF)},
      {"check.fg", "window.fg", {}},             {"label.bg", "window.bg", {}},
      {"dialog.bg", "window.bg", {}},            {"dialog.fg", "window.fg", {}},
      {"menu.bg", "", Rgba(0xFFFFFFFF)},         {"menu.fg", "window.fg", {}},
      {"menu.border", "frame.border", {}},       {"selection.bg", "", Rgba(0x3070C0FF)},
      {"selection.fg", "", Rgba(0xFFFFFFFF)},    {"tooltip.bg", "", Rgba(0xFFFFE1FF)},
      {"tooltip.fg", "", Rgba(0x000000FF)},
  };
  return names;
}

// The numbers are the default, the minimum and the maximum, in that order.
const std::vector<MetricName>& MetricNames() {
  static const std::vector<MetricName> names = {
      {"title.height", 28, 24, 34},   {"titlebutton.radius", 3, 0, 12}, {"button.slice", 4, 1, 5},
      {"button.radius", 3, 0, 10},    {"check.size", 13, 11, 15},       {"client.mode", 0, 0, 2},
      {"dialog.tile", 0, 0, 1},       {"menu.radius", 0, 0, 8},
  };
  return names;
}

const std::vector<FontName>& FontNames() {
  static const std::vector<FontName> names = {
      {"title", {kDefaultFamilies, 90, 700}, 80, 120},
      {"body", {kDefaultFamilies, 90, 400}, 75, 90},
  };
  return names;
}

const std::vector<std::string_view>& ImageNames() {
  static const std::vector<std::string_view> names = {
      "title",  "client",        "button",         "button.hover",        "button.pressed", "button.focus",
      "check",  "check.hover",   "check.checked",  "check.checked-hover", "dialog",
  };
  return names;
}

const std::vector<std::string_view>& InfoNames() {
  static const std::vector<std::string_view> names = {"name", "family", "description"};
  return names;
}

// Asks the skin again at each step of the chain. For "button.fg-hover" it tries that name, then
// "button.fg", then "window.fg", and ends at 0x202020FF if the skin has none of them; a skin that
// sets only "window.fg" thus recolours all three.
Colour PaletteColour(const Skin& skin, std::string_view name) {
  // Fallback chains are short and acyclic; the bound guards against a slip.
  for (int depth = 0; depth < 8; ++depth) {
    if (auto it = skin.palette.find(std::string(name)); it != skin.palette.end()) return it->second;
    const PaletteName* entry = FindEntry(PaletteNames(), name);
    // An unknown name that the skin lacks as well gives the default Colour, which is opaque black,
    // not transparent.
    if (entry == nullptr) return {};
    if (entry->fallback.empty()) return entry->value;
    name = entry->fallback;
  }
  return {};
}

std::int32_t Metric(const Skin& skin, std::string_view name) {
  const MetricName* entry = FindEntry(MetricNames(), name);
  if (entry == nullptr) return 0;
  auto it = skin.metrics.find(std::string(name));
  const std::int32_t value = it == skin.metrics.end() ? entry->fallback : it->second;
  // The skin reader admits any number up to 100000 either way, so the narrowing happens here: a
  // "title.height" of 50 comes back as 34.
  return std::clamp(value, entry->minimum, entry->maximum);
}

// Only the size is clamped; families and weight pass through as given. A "body" font of 12 points
// (120 tenths) comes back as 9 points.
FontSpec Font(const Skin& skin, std::string_view name) {
  const FontName* entry = FindEntry(FontNames(), name);
  if (entry == nullptr) return {};
  auto it = skin.fonts.find(std::string(name));
  FontSpec font = it == skin.fonts.end() ? entry->fallback : it->second;
  font.size_tenths = std::clamp(font.size_tenths, entry->minimum_tenths, entry->maximum_tenths);
  return font;
}

// The pointer refers into the skin, so it lasts only as long as the skin and that entry do.
const Image* FindImage(const Skin& skin, std::string_view name) {
  auto it = skin.images.find(std::string(name));
  return it == skin.images.end() ? nullptr : &it->second;
}

}  // namespace kit
