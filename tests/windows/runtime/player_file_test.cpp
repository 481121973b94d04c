// The Flash player's files as the program reads them for its engine: their
// paths in folders of any depth, and each file whole or not at all. The test
// program also serves as the other process that holds a lock on a file
// (started again with --hold-lock).
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "runtime/windows/player_file.h"
#include "scratch_folder.h"

namespace {

using test_support::ScratchFolder;

constexpr const wchar_t* kHoldLock = L"--hold-lock";
constexpr DWORD kLockStart = 100000, kLockLength = 4096;

// The names the player's bundle has: its entry script, a chunk (35
// characters) and its module.
const std::vector<std::wstring> kNames = {L"ruffle.js", L"core.ruffle.0123456789abcdef0123.js",
                                          L"0123456789abcdef0123.wasm"};

TEST(PlayerFilePath, TakesTheLongFormOnTheWholePathsLength) {
  for (const std::size_t folder_length : {200u, 230u, 248u, 260u}) {
    const std::wstring folder = L"C:\\" + std::wstring(folder_length - 3, L'd');
    for (const std::wstring& name : kNames) {
      SCOPED_TRACE(testing::Message() << folder_length << " + " << name.size());
      const std::wstring whole = folder + L"\\" + name;
      const std::wstring path = rt::PlayerFilePath(folder, name);
      // Windows refuses a path past MAX_PATH (259 characters and the end)
      // without the prefix; Wine opens it either way, so only the rule shows.
      if (whole.size() > 248)
        EXPECT_EQ(path, L"\\\\?\\" + whole);
      else
        EXPECT_EQ(path, whole);
    }
  }
  EXPECT_EQ(rt::PlayerFilePath(L"C:\\Games\\qz\\ruffle", L"*.js"), L"C:\\Games\\qz\\ruffle\\*.js");
}

std::string BytesOf(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return bytes;
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(file);
  EXPECT_EQ(written, bytes.size());
}

std::string ContentOf(IStream& stream) {
  std::string content;
  char buffer[8192];
  ULONG read = 0;
  while (SUCCEEDED(stream.Read(buffer, sizeof buffer, &read)) && read > 0) content.append(buffer, read);
  return content;
}

TEST(StreamOfWholeFile, HoldsEveryByteFromTheStart) {
  const ScratchFolder folder(L"qz-player-file-whole");
  for (const std::size_t size : {0u, 1u, 65536u, 65537u, 300000u}) {
    SCOPED_TRACE(size);
    const std::wstring path = folder.Path() + L"\\module.wasm";
    const std::string bytes = BytesOf(size);
    WriteFile(path, bytes);
    rt::WholeFileStream file = rt::StreamOfWholeFile(path);
    ASSERT_TRUE(file.stream);
    EXPECT_FALSE(file.missing);
    EXPECT_EQ(ContentOf(*file.stream.Get()), bytes);
  }
}

TEST(StreamOfWholeFile, TellsAMissingFileFromOneThatCannotBeRead) {
  const ScratchFolder folder(L"qz-player-file-missing");
  const rt::WholeFileStream gone = rt::StreamOfWholeFile(folder.Path() + L"\\gone.js");
  EXPECT_FALSE(gone.stream);
  EXPECT_TRUE(gone.missing);
  const rt::WholeFileStream no_folder = rt::StreamOfWholeFile(folder.Path() + L"\\none\\gone.js");
  EXPECT_FALSE(no_folder.stream);
  EXPECT_TRUE(no_folder.missing);
}

// Reads as a file answers them: each row's reads in order, each the bytes
// it gives (at most those asked for) or a failure (-1).
struct ReadCase {
  const char* what;
  LONGLONG size;
  std::vector<int> reads;
  bool whole;
};

TEST(CopyWholeFile, TakesAFileOnlyWhenEveryByteOfItsSizeWasRead) {
  const std::vector<ReadCase> cases = {
      {"read to its end in chunks", 150000, {65536, 65536, 18928}, true},
      {"short reads that add up", 1000, {10, 990}, true},
      {"an empty file", 0, {}, true},
      {"a read that fails half way (a locked range, a disk error)", 150000, {65536, -1}, false},
      {"a file cut short since its size was taken", 150000, {65536, 0}, false},
      {"a file that fails at once", 10, {-1}, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t next = 0;
    LONGLONG given = 0;
    const rt::FileRead read = [&](void* into, DWORD wanted, DWORD& got) {
      got = 0;
      if (next >= c.reads.size()) return true;  // the end of the file
      if (c.reads[next] < 0) return ++next, false;
      got = std::min<DWORD>(wanted, static_cast<DWORD>(c.reads[next++]));
      const std::string bytes = BytesOf(static_cast<std::size_t>(given + got)).substr(static_cast<std::size_t>(given));
      std::memcpy(into, bytes.data(), got);
      given += got;
      return true;
    };
    rt::ComPtr<IStream> stream;
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())));
    EXPECT_EQ(rt::CopyWholeFile(read, c.size, *stream.Get()), c.whole);
    if (!c.whole) continue;
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ContentOf(*stream.Get()), BytesOf(static_cast<std::size_t>(c.size)));
  }
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Another process that holds an exclusive lock on part of a file until it is
// told to let go.
class LockHolder {
 public:
  explicit LockHolder(const std::wstring& path) {
    const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
    ready_ = CreateEventW(nullptr, TRUE, FALSE, (L"qz-lock-ready-" + suffix).c_str());
    release_ = CreateEventW(nullptr, TRUE, FALSE, (L"qz-lock-release-" + suffix).c_str());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + kHoldLock + L" " + suffix + L" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
      CloseHandle(process_.hThread);
  }
  ~LockHolder() {
    SetEvent(release_);
    if (process_.hProcess != nullptr) {
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
    }
    CloseHandle(ready_);
    CloseHandle(release_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Holding() const {
    if (process_.hProcess == nullptr) return false;
    const HANDLE either[] = {ready_, process_.hProcess};
    return WaitForMultipleObjects(2, either, FALSE, 20000) == WAIT_OBJECT_0;
  }

 private:
  HANDLE ready_ = nullptr;
  HANDLE release_ = nullptr;
  PROCESS_INFORMATION process_{};
};

TEST(StreamOfWholeFile, GivesNoStreamWhenAnotherProcessLocksPartOfTheFile) {
  // Wine takes the lock but still reads the locked range (its locks bind
  // other locks only), so a read error is shown there by the rule above
  // alone; Windows refuses the read, and this shows the whole road.
  if (UnderWine()) GTEST_SKIP() << "only Windows refuses to read a range another process locked";
  const ScratchFolder folder(L"qz-player-file-locked");
  const std::wstring path = folder.Path() + L"\\module.wasm";
  const std::string bytes = BytesOf(300000);
  WriteFile(path, bytes);
  {
    const LockHolder holder(path);
    ASSERT_TRUE(holder.Holding()) << "the other process took no lock";
    const rt::WholeFileStream file = rt::StreamOfWholeFile(path);
    EXPECT_FALSE(file.stream) << "the bytes before the lock passed for the whole file";
    EXPECT_FALSE(file.missing);
  }
  // Let go, the file reads whole again.
  const rt::WholeFileStream file = rt::StreamOfWholeFile(path);
  ASSERT_TRUE(file.stream);
  EXPECT_EQ(ContentOf(*file.stream.Get()), bytes);
}

// The other process: opens the file as the program does (reading, others
// may read), locks the middle, says so, and waits to be told to let go.
int HoldLock(const wchar_t* suffix, const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  OVERLAPPED at{};
  at.Offset = kLockStart;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockLength, 0, &at)) return 3;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(L"qz-lock-ready-") + suffix).c_str());
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, (std::wstring(L"qz-lock-release-") + suffix).c_str());
  if (ready == nullptr || release == nullptr) return 4;
  SetEvent(ready);
  WaitForSingleObject(release, 60000);
  UnlockFileEx(file, 0, kLockLength, 0, &at);
  CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == 4 && std::wcscmp(wide[1], kHoldLock) == 0) return HoldLock(wide[2], wide[3]);
  LocalFree(wide);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
