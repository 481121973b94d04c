/*
 * Walks the top-level windows once and keeps the handles that pass every condition set in the
 * filter. FindWindows turns an executable name into process ids, joins them to the ids given
 * outright, then passes a Search on its own stack to Visit through the LPARAM; EnumWindows returns
 * only when the walk is over, so that pointer stays valid.
 */
#include "window_search.h"

#include <tlhelp32.h>

#include <memory>

#include "control_kind.h"

namespace reader {
namespace {

struct HandleClose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using SnapshotPtr = std::unique_ptr<void, HandleClose>;

struct Search {
  const WindowFilter* filter;
  std::set<DWORD> pids;
  std::vector<HWND> found;
};

std::wstring TitleOf(HWND window) {
  wchar_t title[1024] = {};
  GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  return title;
}

bool Matches(const Search& search, HWND window) {
  const WindowFilter& filter = *search.filter;
  if (!filter.hidden_too && !IsWindowVisible(window)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // The filter is tested, not the set: an executable name that matches no process leaves `pids`
  // empty, and then no window may pass.
  if ((!filter.pids.empty() || !filter.exe.empty()) && search.pids.count(pid) == 0) return false;
  if (filter.title_given && TitleOf(window) != filter.title) return false;
  if (!filter.class_name.empty() && lstrcmpiW(ClassOf(window).c_str(), filter.class_name.c_str()) != 0) return false;
  return true;
}

BOOL CALLBACK Visit(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  if (Matches(search, window)) search.found.push_back(window);
  return TRUE;
}

}  // namespace

std::set<DWORD> ProcessesNamed(const std::wstring& exe) {
  std::set<DWORD> pids;
  SnapshotPtr snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // A failed snapshot is INVALID_HANDLE_VALUE, not null, so the deleter would run on it; release()
  // prevents that CloseHandle.
  if (snapshot.get() == INVALID_HANDLE_VALUE) {
    snapshot.release();
    return pids;
  }
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in first.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
    if (lstrcmpiW(entry.szExeFile, exe.c_str()) == 0) pids.insert(entry.th32ProcessID);
  return pids;
}

std::vector<HWND> FindWindows(const WindowFilter& filter) {
  Search search{&filter, filter.pids, {}};
  if (!filter.exe.empty()) {
    const std::set<DWORD> named = ProcessesNamed(filter.exe);
    search.pids.insert(named.begin(), named.end());
  }
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace reader
