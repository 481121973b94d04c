/*
 * Builds a GDI font from a FontSpec: ChooseFace walks the wanted families in order, and the first
 * one installed gives the face.
 */
#include "kit/windows/skin_font.h"

#include <string>
#include <vector>

#include "kit/font_families.h"
#include "runtime/windows/wide_text.h"

namespace kit {
namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // One match is enough; returning 0 ends the enumeration.
  return 0;
}

// Asked first because CreateFontIndirectW substitutes another face for an unknown name instead of
// failing. A name must leave room for the terminator within LF_FACESIZE.
bool FamilyInstalled(HDC screen, const std::wstring& family) {
  if (family.empty() || family.size() >= LF_FACESIZE) return false;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  family.copy(wanted.lfFaceName, family.size());
  bool found = false;
  EnumFontFamiliesExW(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// The system's own GUI face stands in for a generic family or for none found.
std::wstring SystemFace() {
  LOGFONTW system{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(system), &system);
  return system.lfFaceName;
}

std::wstring ChooseFace(HDC screen, const std::string& families) {
  for (const std::string& name : FontFamilyNames(families)) {
    // A generic name ends the search, so families listed after it are not tried.
    if (name == "sans-serif" || name == "serif" || name == "monospace") return SystemFace();
    std::wstring wide = rt::WideFromUtf8(name);
    if (FamilyInstalled(screen, wide)) return wide;
  }
  return SystemFace();
}

}  // namespace

FontHandle MakeSkinFont(const FontSpec& wanted, int dpi) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  LOGFONTW font{};
  // Tenths of a point at 72 points an inch: 105 at 96 DPI gives -14, negative to mean character
  // height, not cell height.
  font.lfHeight = -MulDiv(wanted.size_tenths, dpi, 720);
  font.lfWeight = wanted.weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = ChooseFace(screen, wanted.families);
  ReleaseDC(nullptr, screen);
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return FontHandle(CreateFontIndirectW(&font));
}

}  // namespace kit
