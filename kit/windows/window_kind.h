#pragma once
// Which windows the kit dresses, and as what. Anything else (radio buttons,
// group boxes, icons, the web view, other libraries' windows) is left alone.
#include <windows.h>

namespace kit {

enum class WindowKind { None, PushButton, CheckBox, Label, ClientArea, Dialog };

WindowKind KindOf(HWND window);

}  // namespace kit
