#pragma once
// One window dressed by the kit: a subclass that paints the control from the
// skin in WM_PAINT and leaves every other behaviour to the control itself
// (checking, focus, keyboard, what an accessibility client reads).
#include <windows.h>

namespace kit {

bool Dress(HWND window);
void Undress(HWND window);

}  // namespace kit
