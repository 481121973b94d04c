#include "runtime/windows/error_box.h"

#include <windows.h>

#include "runtime/windows/wide_text.h"

namespace rt {

namespace {

constexpr const wchar_t* kCaption = L"青砖夜航修改器 - 错误";

int ShowBox(const std::string& utf8_message, UINT buttons) {
  return MessageBoxW(nullptr, WideFromUtf8(utf8_message).c_str(), kCaption,
                     buttons | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace

void ShowErrorBox(const std::string& utf8_message) { ShowBox(utf8_message, MB_OK); }

bool AskErrorBox(const std::string& utf8_message) { return ShowBox(utf8_message, MB_YESNO) == IDYES; }

}  // namespace rt
