#pragma once
// Which top-level windows to read: those of given processes (by id, or by the
// executable's file name), with a given title or class, visible ones only
// unless hidden ones are asked for.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace reader {

struct WindowFilter {
  std::set<DWORD> pids;      // empty: any process
  std::wstring exe;          // empty: any executable
  std::wstring title;        // empty: any title
  bool title_given = false;  // so an empty title can be asked for
  std::wstring class_name;   // empty: any class
  bool hidden_too = false;
};

// Ids of the running processes whose executable file is named `exe`
// (letter case ignored).
std::set<DWORD> ProcessesNamed(const std::wstring& exe);

std::vector<HWND> FindWindows(const WindowFilter& filter);

}  // namespace reader
