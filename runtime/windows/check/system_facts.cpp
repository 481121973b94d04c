#include "runtime/windows/check/system_facts.h"

#include <windows.h>

#include "runtime/runtime.h"
#include "runtime/windows/wide_text.h"

namespace check {

std::string WindowsVersionText() {
  // The version functions of kernel32 answer what the manifest allows; the
  // kernel's own tells the truth.
  using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto get_version = ntdll == nullptr ? nullptr
                                            : reinterpret_cast<GetVersionFunction>(
                                                  reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (get_version == nullptr || get_version(&info) != 0) return "unknown";
  std::string text = std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
                     std::to_string(info.dwBuildNumber);
  if (info.dwMajorVersion == 10) text += info.dwBuildNumber >= 22000 ? " (Windows 11)" : " (Windows 10)";
  return text;
}

int DisplayDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

bool WriteBesideProgram(const std::string& name, const std::string& bytes) {
  const std::wstring path = rt::WidePath(rt::ExecutableDirectory() + "\\" + name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size();
  return CloseHandle(file) && whole;
}

}  // namespace check
