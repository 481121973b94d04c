#pragma once
// The kind of a standard control as its class and style make it. Wine's
// accessibility layer gives buttons and labels a generic role, so the kind a
// player sees is read from here instead.
#include <windows.h>

#include <string>

namespace reader {

std::wstring ClassOf(HWND window);

// "push button", "default push button", "check box", "auto check box",
// "radio button", ..., "label", "icon", ...; "window" for any other class.
std::wstring KindOf(const std::wstring& class_name, LONG style);

// Whether BM_GETCHECK means something for this kind.
bool HasCheckState(const std::wstring& kind);

}  // namespace reader
