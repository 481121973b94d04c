// Which file a library called by name comes from. Runs from a folder of its
// own, beside a stand-in library that the tests copy under the names the
// program uses.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "box_closer.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"
#include "runtime/windows/calls_by_name.h"
#include "runtime/windows/wide_text.h"
#include "scratch_folder.h"

namespace {

std::wstring Here() { return rt::WideFromUtf8(rt::ExecutableDirectory()); }

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

// Full path of the module whose code holds `address`. The lookup leaves the reference count alone;
// an added reference would keep the library loaded past TearDown's unload, and its file could not
// be deleted.
std::wstring FileOfCode(void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(address), &module);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The part before the last backslash, in lower case because Windows may spell one folder in
// different cases: C:\Windows\System32\wininet.dll gives c:\windows\system32.
std::wstring FolderOf(const std::wstring& path) { return Lower(path.substr(0, path.rfind(L'\\'))); }

// Each test plants the library files it needs; TearDown unloads and deletes them, so the next test
// starts with none loaded by name and none left beside the executable.
class CallsByName : public testing::Test {
 protected:
  void TearDown() override {
    rt::UnloadLibrariesLoadedByName();  // a loaded file cannot be removed
    for (const auto& file : planted_) DeleteFileW(file.c_str());
  }

  // The stand-in library under `name` in `folder`.
  void Plant(const std::wstring& folder, const std::wstring& name) {
    const std::wstring file = folder + L"\\" + name;
    // FALSE allows overwriting. A death test's child runs the test body again from its start, so
    // it copies over the file its parent has already planted.
    ASSERT_TRUE(CopyFileW((Here() + L"\\stand_in_library.dll").c_str(), file.c_str(), FALSE)) << rt::Utf8FromWide(file);
    planted_.push_back(file);
  }

 private:
  std::vector<std::wstring> planted_;
};

TEST(SystemLibraries, AreKnownByNameWhateverTheCase) {
  for (const char* name : {"wininet.dll", "WININET.DLL", "User32.dll", "shell32.dll", "kernel32.dll", "ole32.dll",
                           "oleacc.dll", "comctl32.dll"})
    EXPECT_TRUE(rt::IsSystemLibrary(name)) << name;
  // The whole name has to match: a missing or doubled extension, an extra leading letter and an
  // empty name are all refused.
  for (const char* name : {"SkinH_EL.dll", "wininet", "wininet.dll.dll", "xwininet.dll", ""})
    EXPECT_FALSE(rt::IsSystemLibrary(name)) << name;
}

TEST(LibraryPaths, StandBesideTheExecutableWithOneBackslash) {
  EXPECT_EQ(rt::PathBesideExecutable("C:\\Games\\qz", "SkinH_EL.dll"), L"C:\\Games\\qz\\SkinH_EL.dll");
  // A drive's root comes without its backslash. The join has to supply it, since C:SkinH_EL.dll
  // would mean the current directory of that drive.
  EXPECT_EQ(rt::PathBesideExecutable("C:", "SkinH_EL.dll"), L"C:\\SkinH_EL.dll");
  EXPECT_EQ(rt::PathBesideExecutable("D:\\\xE6\xB8\xB8\xE6\x88\x8F", "SkinH_EL.dll"), L"D:\\\u6E38\u620F\\SkinH_EL.dll");
  const std::string deep = "C:\\" + std::string(300, 'd');
  EXPECT_EQ(rt::PathBesideExecutable(deep, "SkinH_EL.dll"), L"\\\\?\\" + rt::WideFromUtf8(deep) + L"\\SkinH_EL.dll");
}

TEST_F(CallsByName, ASystemLibraryComesFromTheSystemFolderEvenWithOneOfItsNameBesideTheExecutable) {
  // A decoy: the usual search order tries the executable's folder before the system folder.
  Plant(Here(), L"wininet.dll");
  void* function = rt::FunctionByName("wininet.dll", "InternetOpenA");
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(FolderOf(FileOfCode(function)), Lower(SystemFolder()));
}

TEST_F(CallsByName, TheKitIsLoadedFromBesideTheExecutable) {
  Plant(Here(), L"SkinH_EL.dll");
  using AttachRes = int(__stdcall*)(const unsigned char*, int, const char*, int, int, int);
  auto attach = reinterpret_cast<AttachRes>(rt::FunctionByName("SkinH_EL.dll", "SkinH_AttachRes"));
  ASSERT_NE(attach, nullptr);
  // Only the planted library's function is expected to answer 4242, so this shows that the pointer
  // can be called with this signature, not just that it is not null.
  EXPECT_EQ(attach(nullptr, 0, "", 0, 0, 0), 4242);
  EXPECT_EQ(FolderOf(FileOfCode(reinterpret_cast<void*>(attach))), Lower(Here()));
  EXPECT_EQ(rt::FunctionByName("skinh_el.DLL", "SkinH_AttachRes"), reinterpret_cast<void*>(attach))
      << "the same library under another case is loaded twice";
}

TEST_F(CallsByName, UnloadingFreesWhatWasLoaded) {
  Plant(Here(), L"SkinH_EL.dll");
  rt::FunctionByName("SkinH_EL.dll", "SkinH_AttachRes");
  const std::wstring kit = Here() + L"\\SkinH_EL.dll";
  // Asking by full path tests for this very file, not another of the same name, and
  // GetModuleHandleW adds no reference that would hold it in memory.
  ASSERT_NE(GetModuleHandleW(kit.c_str()), nullptr);
  rt::UnloadLibrariesLoadedByName();
  EXPECT_EQ(GetModuleHandleW(kit.c_str()), nullptr);
}

// The kit's shutdown is called before it is unloaded; a function a library
// lacks is simply not called.
TEST_F(CallsByName, TheFunctionAskedForIsCalledBeforeTheUnloadIfTheLibraryHasIt) {
  Plant(Here(), L"SkinH_EL.dll");
  // The mark is an environment variable because it outlives the library's own memory. Passing null
  // removes it, so a value left from before cannot satisfy the check below.
  SetEnvironmentVariableW(L"QZ_STAND_IN_SHUT_DOWN", nullptr);
  rt::FunctionByName("SkinH_EL.dll", "SkinH_AttachRes");
  rt::CallBeforeUnloading("skinh_el.DLL", "SkinKitShutdown");
  rt::CallBeforeUnloading("SkinH_EL.dll", "SkinH_Detach");
  rt::CallBeforeUnloading("never-loaded.dll", "SkinKitShutdown");
  // With no buffer the call returns the size needed, terminator included, or 0 when the variable
  // does not exist; 0 therefore means not set yet.
  EXPECT_EQ(GetEnvironmentVariableW(L"QZ_STAND_IN_SHUT_DOWN", nullptr, 0), 0u) << "called before the unload";
  rt::UnloadLibrariesLoadedByName();
  wchar_t mark[4] = {};
  // Given enough room the call returns the length without the terminator, so 1 means a value of
  // one character.
  EXPECT_EQ(GetEnvironmentVariableW(L"QZ_STAND_IN_SHUT_DOWN", mark, 4), 1u);
  EXPECT_EQ(GetModuleHandleW((Here() + L"\\SkinH_EL.dll").c_str()), nullptr);
}

// Loading only ever looks beside the executable: a kit in the current
// directory is not found, and that is fatal.
[[noreturn]] void LoadTheKitWithOneOnlyInTheCurrentDirectory(const std::wstring& current) {
  test_support::CloseTheErrorBoxWhenItComes();
  SetCurrentDirectoryW(current.c_str());
  rt::FunctionByName("SkinH_EL.dll", "SkinH_AttachRes");
  // Reached only if the lookup returns; code 0 then fails the expected -1.
  std::exit(0);
}

TEST_F(CallsByName, AKitOnlyInTheCurrentDirectoryIsFatal) {
  // Destroyed before TearDown, taking the planted copy with it; the later DeleteFileW finds
  // nothing, and its result is not checked.
  test_support::ScratchFolder elsewhere(L"qz-runtime-current-directory");
  Plant(elsewhere.Path(), L"SkinH_EL.dll");
  EXPECT_EXIT(LoadTheKitWithOneOnlyInTheCurrentDirectory(elsewhere.Path()), testing::ExitedWithCode(-1),
              "qingzhuan: .*SkinH_EL\\.dll");
}

[[noreturn]] void CallAFunctionTheKitLacks() {
  test_support::CloseTheErrorBoxWhenItComes();
  rt::FunctionByName("SkinH_EL.dll", "SkinH_Detach");
  std::exit(0);
}

TEST_F(CallsByName, AFunctionTheLibraryLacksIsFatal) {
  // With the library in place, loading succeeds and the missing function is what fails.
  Plant(Here(), L"SkinH_EL.dll");
  EXPECT_EXIT(CallAFunctionTheKitLacks(), testing::ExitedWithCode(-1), "SkinH_Detach");
}

}  // namespace
