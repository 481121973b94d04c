#pragma once
// The names a skin may use, what each means when the kit themes a window, and
// what stands in for a name a skin leaves out. Metrics are clamped to ranges
// that keep the program's fixed layout intact (the bottom row of controls
// must still fit under the title bar, the labels inside their boxes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/skin_model.h"

namespace kit {

struct PaletteName {
  std::string_view name;
  std::string_view fallback;  // another palette name, or "" to use `value`
  Colour value;
};

struct MetricName {
  std::string_view name;
  std::int32_t fallback, minimum, maximum;
};

struct FontName {
  std::string_view name;
  FontSpec fallback;
  std::uint16_t minimum_tenths, maximum_tenths;
};

const std::vector<PaletteName>& PaletteNames();
const std::vector<MetricName>& MetricNames();
const std::vector<FontName>& FontNames();
const std::vector<std::string_view>& ImageNames();
const std::vector<std::string_view>& InfoNames();

// A skin's value for a known name, with fallbacks and clamping applied.
Colour PaletteColour(const Skin& skin, std::string_view name);
std::int32_t Metric(const Skin& skin, std::string_view name);
FontSpec Font(const Skin& skin, std::string_view name);
const Image* FindImage(const Skin& skin, std::string_view name);

}  // namespace kit
