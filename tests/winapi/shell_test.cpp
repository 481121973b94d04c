/*
 * Checks how ShellExecuteA opens an address through xdg-open, using stub scripts in a temporary
 * directory that PATH is pointed at. The stubs leave files behind, which the tests poll for
 * because the opener runs on its own. PATH belongs to the whole process, so TearDown puts it back.
 */
#include "winapi/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/qz-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // An xdg-open that records how many arguments it got and the first one.
  void InstallRecordingStub() {
    // The count is written first and the argument is renamed into place last, so once "arg" exists
    // both files are complete.
    const fs::path stub = dir_ / "xdg-open";
    std::ofstream(stub) << "#!/bin/sh\nprintf '%s' \"$#\" > '" << (dir_ / "count").string() << "'\nprintf '%s' \"$1\" > '"
                        << (dir_ / "arg.tmp").string() << "'\nmv '" << (dir_ / "arg.tmp").string() << "' '"
                        << (dir_ / "arg").string() << "'\n";
    fs::permissions(stub, fs::perms::owner_all);
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }

  // Polls for at most 200 x 10 ms, about 2 seconds; if the file never appears the result is empty.
  std::string WaitForRecorded(const char* name) {
    for (int i = 0; i < 200 && !fs::exists(dir_ / name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(ShellExecuteTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  InstallRecordingStub();
  // A shell would split this at the space and run the touch and id parts.
  const std::string address = "http://x/a b?c=$(touch pwned)&d=`id`;e\r\n";
  const auto result = reinterpret_cast<std::uintptr_t>(
      ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  EXPECT_GT(result, 32u);
  EXPECT_EQ(WaitForRecorded("arg"), address);
  EXPECT_EQ(WaitForRecorded("count"), "1");
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ShellExecuteTest, WithoutXdgOpenItFailsAndStartsNothing) {
  setenv("PATH", dir_.c_str(), 1);  // an empty directory
  const auto result = reinterpret_cast<std::uintptr_t>(
      ShellExecuteA(nullptr, "open", "http://x/", nullptr, nullptr, SW_SHOWNORMAL));
  EXPECT_LE(result, 32u);
}

TEST_F(ShellExecuteTest, DoesNotWaitForTheOpener) {
  const fs::path stub = dir_ / "xdg-open";
  // PATH will hold only dir_, hence the full path to sleep. Waiting for the stub would take 3
  // seconds and break the 2-second limit.
  std::ofstream(stub) << "#!/bin/sh\n: > '" << (dir_ / "started").string() << "'\n/bin/sleep 3\n";
  fs::permissions(stub, fs::perms::owner_all);
  setenv("PATH", dir_.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  ShellExecuteA(nullptr, "open", "http://x/", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Lets the stub start before TearDown deletes its directory.
  WaitForRecorded("started");
}

}  // namespace
