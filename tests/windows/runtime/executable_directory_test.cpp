// Where the program thinks it lives, and where it makes itself at home.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/windows/executable.h"
#include "runtime/windows/wide_text.h"
#include "scratch_folder.h"

namespace {

struct DirectoryCase {
  const wchar_t* module_path;
  const char* directory;  // UTF-8
};

TEST(ExecutableDirectory, IsTheModulePathCutBeforeItsLastBackslash) {
  const std::vector<DirectoryCase> cases = {
      {L"C:\\Games\\qingzhuan\\qingzhuan.exe", "C:\\Games\\qingzhuan"},
      {L"C:\\qingzhuan.exe", "C:"},  // a drive's root: no trailing backslash
      {L"\\\\?\\C:\\deep\\qingzhuan.exe", "C:\\deep"},
      {L"\\\\server\\share\\qingzhuan.exe", "\\\\server\\share"},
      // The second byte of this character in code page 936 is a backslash.
      {L"D:\\\u4E57\\qingzhuan.exe", "D:\\\xE4\xB9\x97"},
      // Outside code page 936 altogether, a character beyond the BMP included.
      {L"E:\\\u0151\U0001F600\\qingzhuan.exe", "E:\\\xC5\x91\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::DirectoryOfModulePath(c.module_path), c.directory);
}

// Asks Windows directly, so the file name used below does not come from the functions under test.
std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

TEST(ExecutableDirectory, OfTheRunningProgramHoldsItsExecutable) {
  const std::string directory = rt::ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  // Callers add the backslash themselves, as the next check does.
  EXPECT_NE(directory.back(), '\\');
  const std::wstring module = ModulePath();
  const std::wstring file_name = module.substr(module.rfind(L'\\') + 1);
  EXPECT_NE(GetFileAttributesW((rt::WideFromUtf8(directory) + L"\\" + file_name).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ExecutableDirectory, BecomesTheCurrentDirectoryOnInitialise) {
  test_support::ScratchFolder elsewhere(L"qz-elsewhere-" + std::to_wstring(GetCurrentProcessId()));
  // Starting elsewhere matters: the current directory might already be the executable's, and the
  // test would then pass without Initialise changing it. The move back also lets the scratch
  // folder be removed, since Windows will not remove a process's current directory.
  ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));
  rt::Initialise();
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(rt::Utf8FromWide(current), rt::ExecutableDirectory());
}

TEST(ExecutablePath, IsWholeWhenItIsLongerThanTheFirstBuffer) {
  const std::wstring whole = rt::ExecutablePath();
  // Makes sure that the first buffers of 1 and 8 below really are too short.
  ASSERT_GT(whole.size(), 8u);
  const unsigned long length = static_cast<unsigned long>(whole.size());
  // `length` has room for the characters but not for the terminating null, and `length + 1` is the
  // exact fit: a path of 40 characters needs 41.
  for (unsigned long first : {1ul, 8ul, length, length + 1})
    EXPECT_EQ(rt::ExecutablePath(first), whole) << "first buffer of " << first;
}

}  // namespace
