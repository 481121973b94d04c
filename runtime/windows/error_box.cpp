/*
 * Shows a message in a modal error box, converted from UTF-8 because MessageBoxW takes wide text.
 */
#include "runtime/windows/error_box.h"

#include <windows.h>

#include "runtime/windows/wide_text.h"

namespace rt {

void ShowErrorBox(const std::string& utf8_message) {
  constexpr const wchar_t* kCaption = L"青砖夜航修改器 - 错误";
  MessageBoxW(nullptr, WideFromUtf8(utf8_message).c_str(), kCaption,
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace rt
