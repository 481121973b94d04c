#pragma once
// Turns a skin into the style sheet that dresses the program's windows: the
// title bar it draws itself, the frame and client area, buttons, check boxes,
// the promise label's background, menus, tooltips and message dialogs. Pure
// C++; images are referred to as `image_base` + name + ".png".
//
// The sheet sets no text colour on any label outside a tooltip: the promise
// label's red comes from the program and must survive every skin (a style
// provider of higher priority wins property by property, whatever the
// selectors' weight).
#include <string>

#include "kit/skin_model.h"

namespace kit {

std::string BuildSkinCss(const Skin& skin, const std::string& image_base);

// Pieces, exposed for tests: locale-independent CSS values.
std::string CssColour(const Colour& colour);
std::string CssFontFamilies(const std::string& families);
std::string CssPoints(int tenths);

}  // namespace kit
