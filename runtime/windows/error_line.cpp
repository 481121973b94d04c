#include <windows.h>

#include "runtime/windows/error_box.h"
#include "runtime/windows/wide_text.h"

namespace rt {

void WriteErrorLine(const std::string& utf8_message) {
  HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  // One line however many the box shows, so that a log keeps one per error.
  std::string line = "qingzhuan: " + utf8_message;
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += '\n';
  DWORD written = 0;
  DWORD mode = 0;
  // A console shows UTF-8 bytes in its own code page, garbled; it takes the
  // wide text as it is.
  if (GetConsoleMode(output, &mode)) {
    const std::wstring wide = WideFromUtf8(line);
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace rt
