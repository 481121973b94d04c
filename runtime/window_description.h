#pragma once
// A window described as data: the core fills it in, the runtime turns it into
// widgets. Texts are code page 936, as everywhere in the core.
#include <span>
#include <vector>

#include "core/text.h"

namespace rt {

enum class ControlKind { Label, CheckBox, Button, WebBrowser };

struct ControlDescription {
  ControlKind kind;
  const char* name;
  int left, top, width, height;  // client-area pixels
  Text text;                     // caption, or the start address of a browser
  bool tab_stop;
};

struct WindowDescription {
  Text title;
  int outer_width, outer_height;             // frame and title bar included
  std::span<const unsigned char> icon_image;  // the program icon, any format GdkPixbuf reads
  std::vector<ControlDescription> controls;  // stacking order, topmost first
  void (*on_created)();                      // the window's only handler
};

}  // namespace rt
