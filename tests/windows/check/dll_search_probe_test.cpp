// What the check reports of the library search is what the process does: a
// library beside this test (planted.dll) is found by its bare name until the
// program's restriction is in force, and again once the search is widened.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runtime/runtime.h"
#include "runtime/windows/check/dll_search_probe.h"
#include "runtime/windows/dll_search.h"
#include "runtime/windows/wide_text.h"

namespace check {

// Read in a failure's message.
void PrintTo(DllSearchSeen seen, std::ostream* out) {
  *out << (seen == DllSearchSeen::kSystemFolderOnly ? "system folder only"
           : seen == DllSearchSeen::kBesideProgram  ? "beside the program"
                                                    : "not measured");
}

}  // namespace check

namespace {

using check::DllSearchSeen;

constexpr const wchar_t* kPlanted = L"planted.dll";

std::wstring Beside() { return rt::WidePath(rt::ExecutableDirectory()); }

// One test: the search is the process's own, and a restriction cannot be
// taken back, only widened again.
TEST(DllSearchProbeTest, TheBareNameFindsTheFileBesideOnlyWithoutTheRestriction) {
  // As a process starts, its own folder comes first.
  EXPECT_EQ(check::SeeDllSearch(Beside(), kPlanted), DllSearchSeen::kBesideProgram);
  rt::RestrictDllSearch();
  EXPECT_EQ(check::SeeDllSearch(Beside(), kPlanted), DllSearchSeen::kSystemFolderOnly);
  // Widened to the program's folder again.
  ASSERT_TRUE(SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  EXPECT_EQ(check::SeeDllSearch(Beside(), kPlanted), DllSearchSeen::kBesideProgram);
  rt::RestrictDllSearch();
  EXPECT_EQ(check::SeeDllSearch(Beside(), kPlanted), DllSearchSeen::kSystemFolderOnly);
  // Nothing of the library was loaded to see it.
  EXPECT_EQ(GetModuleHandleW(kPlanted), nullptr);
}

TEST(DllSearchProbeTest, WhatCannotTellIsNotMeasured) {
  // No such file beside the program.
  EXPECT_EQ(check::SeeDllSearch(Beside(), L"absent.dll"), DllSearchSeen::kNotMeasured);
  // Loaded already: a bare name finds the loaded one, however the search is.
  const HMODULE loaded = LoadLibraryExW((Beside() + L"\\" + kPlanted).c_str(), nullptr, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(check::SeeDllSearch(Beside(), kPlanted), DllSearchSeen::kNotMeasured);
  FreeLibrary(loaded);
}

TEST(DllSearchProbeTest, TheFigureSaysWhatWasSeen) {
  EXPECT_EQ(check::DllSearchFigure(DllSearchSeen::kSystemFolderOnly, "WebView2Loader.dll"),
            "system folder only: WebView2Loader.dll beside the program is not found by its bare name");
  EXPECT_EQ(check::DllSearchFigure(DllSearchSeen::kBesideProgram, "WebView2Loader.dll"),
            "not restricted: WebView2Loader.dll beside the program is found by its bare name");
  EXPECT_EQ(check::DllSearchFigure(DllSearchSeen::kNotMeasured, "WebView2Loader.dll").rfind("not measured", 0), 0u);
}

}  // namespace
