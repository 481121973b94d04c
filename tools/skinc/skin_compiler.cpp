/*
 * Builds a skin from source text in one pass. ParseSource splits the text into sections, and
 * CompileSkin sends each one, after a check for repeated keys, to the handler for its kind, which
 * looks names up in the kit's tables and writes into the one shared skin. The first throw abandons
 * the work, so a partly filled skin never reaches the caller.
 */
#include "tools/skinc/skin_compiler.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "kit/skin_names.h"
#include "kit/skin_vocabulary.h"
#include "tools/skinc/colour_text.h"
#include "tools/skinc/image_painter.h"

namespace skinc {
namespace {

// Works on tables of plain string_views and on tables of structs with a name member; the if
// constexpr keeps the comparison that compiles for each. Metrics and Fonts go on reading the
// returned iterator, so the table must outlive this call.
template <typename Entries>
auto Known(const Entries& entries, const std::string& name, int line, const char* what) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
    if constexpr (std::is_same_v<std::decay_t<decltype(e)>, std::string_view>) return e == name;
    else return e.name == name;
  });
  if (it == entries.end()) throw SourceError(line, std::string("unknown ") + what + " name " + name);
  return it;
}

// Strips spaces only: a tab beside a bar stays in its field, and Integer then refuses a size or
// weight holding it.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

int Integer(const std::string& text, int line) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first odd character, so the end check refuses "12px"; empty text, a
  // leading space or plus, and overflow show up in the error code.
  if (error != std::errc() || end != text.data() + text.size()) throw SourceError(line, "not an integer: " + text);
  return value;
}

// "9" or "9.5", in tenths; read by hand so no locale can change it.
std::uint16_t Tenths(const std::string& text, int line) {
  const auto dot = text.find('.');
  const int whole = Integer(text.substr(0, dot), line);
  int tenth = 0;
  if (dot != std::string::npos) {
    // Exactly one character may follow the dot: "9.5" gives 9 * 10 + 5 = 95, while "9." and "9.55"
    // are refused.
    if (text.size() != dot + 2) throw SourceError(line, "a font size has one decimal at most: " + text);
    tenth = Integer(text.substr(dot + 1), line);
  }
  if (whole < 0 || whole > 100) throw SourceError(line, "font size out of range: " + text);
  return static_cast<std::uint16_t>(whole * 10 + tenth);
}

std::uint16_t Weight(const std::string& text, int line) {
  if (text == "normal") return 400;
  if (text == "bold") return 700;
  if (text == "medium") return 500;
  if (text == "light") return 300;
  // An unknown word such as "heavy" ends up here and is refused as not an integer.
  return static_cast<std::uint16_t>(Integer(text, line));
}

void Palette(const SourceSection& section, kit::Skin& skin) {
  for (const auto& line : section.lines) {
    Known(kit::PaletteNames(), line.key, line.line, "palette");
    // ParseColour is given no line number, so its error is rethrown with one for the message.
    try {
      skin.palette[line.key] = ParseColour(line.value);
    } catch (const std::invalid_argument& e) {
      throw SourceError(line.line, e.what());
    }
  }
}

void Metrics(const SourceSection& section, kit::Skin& skin) {
  for (const auto& line : section.lines) {
    const auto entry = Known(kit::MetricNames(), line.key, line.line, "metric");
    const int value = Integer(line.value, line.line);
    if (value < entry->minimum || value > entry->maximum)
      throw SourceError(line.line, line.key + " lies between " + std::to_string(entry->minimum) + " and " +
                                       std::to_string(entry->maximum));
    skin.metrics[line.key] = value;
  }
}

// families | size | weight
void Fonts(const SourceSection& section, kit::Skin& skin) {
  for (const auto& line : section.lines) {
    const auto entry = Known(kit::FontNames(), line.key, line.line, "font");
    // In "Sans | 9.5 | bold" the bars sit at 5 and 11, so the middle field is the 5 characters
    // from 6. With a single bar both searches agree and the line is refused; a third bar lands in
    // the middle field, where Tenths rejects it.
    const auto bar1 = line.value.find('|'), bar2 = line.value.rfind('|');
    if (bar1 == std::string::npos || bar1 == bar2) throw SourceError(line.line, "a font is FAMILIES | SIZE | WEIGHT");
    kit::FontSpec font{Trim(line.value.substr(0, bar1)), Tenths(Trim(line.value.substr(bar1 + 1, bar2 - bar1 - 1)), line.line),
                       Weight(Trim(line.value.substr(bar2 + 1)), line.line)};
    if (!kit::IsValidFamilyList(font.families)) throw SourceError(line.line, "bad font family list");
    if (font.size_tenths < entry->minimum_tenths || font.size_tenths > entry->maximum_tenths)
      throw SourceError(line.line, line.key + " font size out of range");
    if (font.weight < 100 || font.weight > 900 || font.weight % 100 != 0) throw SourceError(line.line, "bad font weight");
    skin.fonts[line.key] = font;
  }
}

void Info(const SourceSection& section, kit::Skin& skin) {
  for (const auto& line : section.lines) {
    Known(kit::InfoNames(), line.key, line.line, "info");
    if (!kit::IsValidInfoText(line.value) || line.value.size() > 200) throw SourceError(line.line, "bad info text");
    skin.info[line.key] = line.value;
  }
}

void ImageSection(const SourceSection& section, kit::Skin& skin) {
  Known(kit::ImageNames(), section.name, section.line, "image");
  if (skin.images.contains(section.name)) throw SourceError(section.line, "image " + section.name + " twice");
  skin.images[section.name].png = PaintImage(section);
}

// Must run before the handlers, whose map writes would let a later line quietly replace an earlier
// one.
void RejectDuplicateKeys(const SourceSection& section) {
  if (section.kind == "image") return;  // drawing steps repeat freely
  std::set<std::string> seen;
  for (const auto& line : section.lines)
    if (!seen.insert(line.key).second) throw SourceError(line.line, line.key + " given twice");
}

}  // namespace

kit::Skin CompileSkin(const std::string& source_text) {
  kit::Skin skin;
  std::set<std::string> kinds;
  for (const auto& section : ParseSource(source_text)) {
    RejectDuplicateKeys(section);
    if (section.kind != "image" && !kinds.insert(section.kind).second)
      throw SourceError(section.line, "[" + section.kind + "] twice");
    // ParseHeader lets only five kinds through, so the last branch is always an image.
    if (section.kind == "info") Info(section, skin);
    else if (section.kind == "palette") Palette(section, skin);
    else if (section.kind == "metrics") Metrics(section, skin);
    else if (section.kind == "fonts") Fonts(section, skin);
    else ImageSection(section, skin);
  }
  if (skin.palette.empty()) throw SourceError(0, "a skin needs a [palette]");
  return skin;
}

}  // namespace skinc
