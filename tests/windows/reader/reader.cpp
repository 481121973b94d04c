// Reads the top-level windows of another program as an accessibility client
// does, and prints what a player would see as one JSON object (UTF-8):
//
//   qz_win_reader [--pid N]... [--exe NAME] [--title TEXT] [--class NAME]
//                 [--hidden] [--wait MS]
//
// --wait keeps looking until at least one window matches or MS have passed.
// Exit status: 0 when a window was found, 3 when none, 2 on a usage error.
#include <windows.h>
#include <objbase.h>

#include <cwchar>
#include <string>
#include <vector>

#include "json_writer.h"
#include "window_report.h"
#include "window_search.h"

namespace {

constexpr DWORD kLookEveryMs = 50;

struct Options {
  reader::WindowFilter filter;
  DWORD wait_ms = 0;
};

bool ParseNumber(const wchar_t* text, unsigned long& value) {
  wchar_t* end = nullptr;
  value = std::wcstoul(text, &end, 10);
  return end != text && *end == L'\0';
}

bool Parse(int argc, wchar_t** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring name = argv[i];
    if (name == L"--hidden") {
      options.filter.hidden_too = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const wchar_t* value = argv[++i];
    unsigned long number = 0;
    if (name == L"--pid" && ParseNumber(value, number)) {
      options.filter.pids.insert(number);
    } else if (name == L"--wait" && ParseNumber(value, number)) {
      options.wait_ms = number;
    } else if (name == L"--exe") {
      options.filter.exe = value;
    } else if (name == L"--title") {
      options.filter.title = value;
      options.filter.title_given = true;
    } else if (name == L"--class") {
      options.filter.class_name = value;
    } else {
      return false;
    }
  }
  return true;
}

std::vector<HWND> FindWaiting(const Options& options) {
  const ULONGLONG deadline = GetTickCount64() + options.wait_ms;
  for (;;) {
    std::vector<HWND> found = reader::FindWindows(options.filter);
    if (!found.empty() || GetTickCount64() >= deadline) return found;
    Sleep(kLookEveryMs);
  }
}

void Print(const std::string& text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  for (size_t done = 0; done < text.size(); done += written) {
    if (!WriteFile(out, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) || written == 0)
      return;
  }
}

struct ComApartment {
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    Print("usage: qz_win_reader [--pid N]... [--exe NAME] [--title TEXT] [--class NAME] [--hidden] [--wait MS]\n");
    return 2;
  }
  // Places and sizes in the screen's own pixels, whatever the DPI.
  SetProcessDPIAware();
  ComApartment com;
  const std::vector<HWND> windows = FindWaiting(options);
  reader::JsonWriter out;
  out.BeginObject();
  out.Key("windows");
  out.BeginArray();
  for (HWND window : windows) reader::WriteWindow(out, window);
  out.EndArray();
  out.EndObject();
  Print(out.Result() + "\n");
  return windows.empty() ? 3 : 0;
}
