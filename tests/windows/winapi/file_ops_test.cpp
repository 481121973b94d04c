#include "winapi/file_ops.h"
#include "winapi/windows/temporary_path.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> Bytes(std::size_t size, unsigned char seed) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 13);
  return bytes;
}

std::vector<unsigned char> ContentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder of its own for each test, with Chinese characters and a space in
// its name, as an install folder may have; removed with all it holds.
class FileOps : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              fs::path(u8"青砖 夜航-" + std::u8string(reinterpret_cast<const char8_t*>(
                                               std::to_string(GetCurrentProcessId()).c_str())));
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(folder_);
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(FileOps, WritesTheWholeFileWhenTheNameIsFree) {
  const fs::path target = folder_ / "SkinH_EL.dll";
  const auto bytes = Bytes(88576, 7);
  EXPECT_EQ(WriteNewFileAtomically(Utf8(target), bytes), NewFileOutcome::Written);
  EXPECT_EQ(ContentOf(target), bytes);
  EXPECT_EQ(Entries(), std::vector<fs::path>{"SkinH_EL.dll"});  // no temporary file left beside it
}

TEST_F(FileOps, ForwardSlashesAndAnEmptyFileWork) {
  std::string target = Utf8(folder_ / "empty.bin");
  std::replace(target.begin(), target.end(), '\\', '/');
  EXPECT_EQ(WriteNewFileAtomically(target, {}), NewFileOutcome::Written);
  EXPECT_TRUE(fs::exists(folder_ / "empty.bin"));
  EXPECT_EQ(fs::file_size(folder_ / "empty.bin"), 0u);
}

TEST_F(FileOps, AnEntryAlreadyThereIsLeftAlone) {
  const fs::path file = folder_ / "file";
  std::ofstream(file, std::ios::binary) << "older";
  EXPECT_EQ(WriteNewFileAtomically(Utf8(file), Bytes(1000, 1)), NewFileOutcome::AlreadyExists);
  EXPECT_EQ(ContentOf(file), (std::vector<unsigned char>{'o', 'l', 'd', 'e', 'r'}));

  const fs::path directory = folder_ / "directory";
  fs::create_directory(directory);
  EXPECT_EQ(WriteNewFileAtomically(Utf8(directory), Bytes(1000, 1)), NewFileOutcome::AlreadyExists);
  EXPECT_TRUE(fs::is_directory(directory));
  EXPECT_EQ(Entries(), (std::vector<fs::path>{"directory", "file"}));
}

TEST_F(FileOps, AMissingFolderFailsAndLeavesNothing) {
  EXPECT_EQ(WriteNewFileAtomically(Utf8(folder_ / "missing" / "file"), Bytes(10, 1)), NewFileOutcome::Failed);
  EXPECT_EQ(WriteNewFileAtomically("", Bytes(10, 1)), NewFileOutcome::Failed);
  EXPECT_EQ(WriteNewFileAtomically(Utf8(folder_) + "/", Bytes(10, 1)), NewFileOutcome::Failed);
  EXPECT_TRUE(Entries().empty());
}

// A folder as deep as an install folder may be: the kit's path stays within
// the classic limit, its temporary name (some 23 characters longer) does not.
TEST_F(FileOps, WritesInAFolderWhoseTemporaryNameIsPastTheClassicLimit) {
  for (const std::size_t folder_length : {224u, 230u, 235u}) {
    const std::size_t padding = folder_length - folder_.native().size() - 1;
    const fs::path deep = folder_ / std::wstring(padding, L'深');
    ASSERT_EQ(deep.native().size(), folder_length);
    ASSERT_TRUE(fs::create_directory(deep));
    const fs::path target = deep / "SkinH_EL.dll";
    const auto bytes = Bytes(4096, 3);
    EXPECT_EQ(WriteNewFileAtomically(Utf8(target), bytes), NewFileOutcome::Written) << folder_length;
    EXPECT_EQ(ContentOf(target), bytes) << folder_length;
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 1) << folder_length;
    fs::remove_all(deep);
  }
}

// Wine opens long paths without the prefix, so the test above passes there
// either way; Windows refuses a path past MAX_PATH without it. The rule: the
// temporary name's own length decides.
TEST(TemporaryPathBeside, TakesTheLongPathFormOnItsOwnLength) {
  for (const std::size_t folder_length : {224u, 230u, 235u}) {
    const std::wstring kit = L"C:\\" + std::wstring(folder_length - 3, L'd') + L"\\SkinH_EL.dll";
    ASSERT_LE(kit.size(), 248u) << "the kit's own path needs no prefix";
    const std::wstring temporary = TemporaryPathBeside(kit);
    EXPECT_EQ(temporary.rfind(L"\\\\?\\C:\\", 0), 0u) << folder_length;
    EXPECT_NE(temporary.find(L"\\.SkinH_EL.dll."), std::wstring::npos);
  }
  const std::wstring shallow = TemporaryPathBeside(L"C:\\Games\\qz\\SkinH_EL.dll");
  EXPECT_EQ(shallow.rfind(L"C:\\Games\\qz\\.SkinH_EL.dll.", 0), 0u);
}

// What a crash between the write and the rename leaves goes at the next
// start; a writer still running keeps its file, and nothing else is touched.
TEST_F(FileOps, StrandedTemporariesOfEndedWritersAreRemoved) {
  const std::string own = std::to_string(GetCurrentProcessId());
  const std::vector<std::string> kept = {"SkinH_EL.dll", "." + std::string("SkinH_EL.dll.") + own + "-5-0.tmp",
                                         ".SkinH_EL.dll.notes.tmp", ".other.dll.4000000000-5-0.tmp", "SkinH_EL.dll.tmp"};
  const std::vector<std::string> stranded = {".SkinH_EL.dll.4000000000-123456-0.tmp",
                                             ".SkinH_EL.dll.4000000001-9-12.tmp"};
  for (const auto& names : {kept, stranded})
    for (const std::string& name : names) std::ofstream(folder_ / name) << "x";
  RemoveStrandedTemporaries(Utf8(folder_ / "SkinH_EL.dll"));
  std::vector<fs::path> expected(kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(), expected);
}

// A writer still running in another process, such as a second copy started
// in the same folder, keeps its temporary file; once it has ended, the file
// is stranded and goes.
TEST_F(FileOps, TemporaryOfAnotherRunningWriterIsKept) {
  wchar_t own_program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, own_program, MAX_PATH), 0u);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION other{};
  // Held before its first instruction, the other process runs until it is
  // ended below, and does nothing meanwhile.
  ASSERT_TRUE(CreateProcessW(own_program, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                             &startup, &other));
  const std::string name = ".SkinH_EL.dll." + std::to_string(other.dwProcessId) + "-5-0.tmp";
  std::ofstream(folder_ / name) << "x";
  RemoveStrandedTemporaries(Utf8(folder_ / "SkinH_EL.dll"));
  const bool kept_while_running = fs::exists(folder_ / name);
  TerminateProcess(other.hProcess, 1);
  WaitForSingleObject(other.hProcess, INFINITE);
  CloseHandle(other.hThread);
  CloseHandle(other.hProcess);
  EXPECT_TRUE(kept_while_running) << "a running writer's temporary file was removed";
  RemoveStrandedTemporaries(Utf8(folder_ / "SkinH_EL.dll"));
  EXPECT_FALSE(fs::exists(folder_ / name)) << "an ended writer's temporary file stayed";
}

// Someone looking at the name while it is written sees no file or the whole
// file, never part of it.
TEST_F(FileOps, TheNameNeverShowsAShortFile) {
  const fs::path target = folder_ / "big.bin";
  const auto bytes = Bytes(16 << 20, 3);
  std::atomic<bool> done{false};
  std::atomic<int> short_sightings{0};
  std::thread watcher([&] {
    while (!done) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow != bytes.size()) {
        ++short_sightings;
      }
    }
  });
  EXPECT_EQ(WriteNewFileAtomically(Utf8(target), bytes), NewFileOutcome::Written);
  done = true;
  watcher.join();
  EXPECT_EQ(short_sightings, 0);
  EXPECT_EQ(ContentOf(target), bytes);
}

// Writers starting together: one wins, the others find its file and leave it
// as it is.
TEST_F(FileOps, OfWritersStartingTogetherExactlyOneWins) {
  const fs::path target = folder_ / "SkinH_EL.dll";
  constexpr int kWriters = 6;
  std::vector<NewFileOutcome> outcomes(kWriters);
  std::atomic<int> ready{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      const auto bytes = Bytes(1 << 20, static_cast<unsigned char>(i));
      ++ready;
      while (ready < kWriters) std::this_thread::yield();
      outcomes[i] = WriteNewFileAtomically(Utf8(target), bytes);
    });
  }
  for (std::thread& writer : writers) writer.join();
  const auto winners = std::count(outcomes.begin(), outcomes.end(), NewFileOutcome::Written);
  ASSERT_EQ(winners, 1);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), NewFileOutcome::AlreadyExists), kWriters - 1);
  const auto winner = std::find(outcomes.begin(), outcomes.end(), NewFileOutcome::Written) - outcomes.begin();
  EXPECT_EQ(ContentOf(target), Bytes(1 << 20, static_cast<unsigned char>(winner)));
  EXPECT_EQ(Entries(), std::vector<fs::path>{"SkinH_EL.dll"});
}

TEST_F(FileOps, AnyEntryExistsADirectoryIncluded) {
  std::ofstream(folder_ / "file") << "x";
  fs::create_directory(folder_ / "directory");
  std::string forward = Utf8(folder_ / "directory");
  std::replace(forward.begin(), forward.end(), '\\', '/');
  EXPECT_TRUE(PathEntryExists(Utf8(folder_ / "file")));
  EXPECT_TRUE(PathEntryExists(Utf8(folder_ / "directory")));
  EXPECT_TRUE(PathEntryExists(forward));
  EXPECT_TRUE(PathEntryExists(Utf8(folder_)));
  EXPECT_FALSE(PathEntryExists(Utf8(folder_ / "missing")));
  EXPECT_FALSE(PathEntryExists(Utf8(folder_ / "missing" / "file")));
  EXPECT_FALSE(PathEntryExists(Utf8(folder_ / "*")));  // a pattern is not a name
  EXPECT_FALSE(PathEntryExists(""));
}

// Hidden replaces every other attribute: read-only and system go with it.
TEST_F(FileOps, MarkHiddenLeavesHiddenAlone) {
  const fs::path file = folder_ / "SkinH_EL.dll";
  std::ofstream(file) << "x";
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_TRUE(MarkHidden(Utf8(file)));
  const DWORD attributes = GetFileAttributesW(file.c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_SYSTEM);
  EXPECT_FALSE(MarkHidden(Utf8(folder_ / "missing")));
}

}  // namespace
