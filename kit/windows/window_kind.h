#pragma once
// Which windows the kit dresses, and as what. Anything else (radio buttons,
// group boxes, icons, the web view, other libraries' windows) is left alone.
#include <windows.h>

namespace kit {

// Picture: an icon control (a message box's), drawn over the skin's background.
enum class WindowKind { None, PushButton, CheckBox, Label, Picture, ClientArea, Dialog };

WindowKind KindOf(HWND window);

}  // namespace kit
