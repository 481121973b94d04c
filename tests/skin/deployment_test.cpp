// EnsureSkinEngineFile and the file operations under it, in a directory of
// the test's own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/byte_array.h"
#include "resources/resources.h"
#include "skin/skin_engine.h"
#include "skin/skin_platform.h"
#include "temp_directory.h"
#include "winapi/file_ops.h"

namespace {

// Children made by fork inherit this value, so they deploy into the same directory as the test.
std::string g_directory;
Text FakeDirectory() { return g_directory; }
int NoKit(const void*, int, const char*, int, int, int) { return 1; }
SkinH_AttachResFunction NoKitLookup() { return &NoKit; }
const SkinPlatform kFakePlatform{&FakeDirectory, &NoKitLookup};

// A file that cannot be opened reads as "", so a check for emptiness needs a separate check that
// the file exists.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string KitImage() {
  const auto payload = ByteArrayPayload(SkinEngineImage);
  return {payload.begin(), payload.end()};
}

// Runs `body` in a child process and gives its exit status; the child may
// drop privileges or limits without touching the test process.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  // _exit skips destructors and exit handlers; otherwise the child could remove the test's
  // directory or carry on running tests.
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives 128 plus its number, such as 137 for signal 9, so a crash is
  // not taken for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Deployment : public testing::Test {
 protected:
  void SetUp() override {
    g_directory = dir_.path();
    ReplaceSkinPlatform(&kFakePlatform);
  }
  void TearDown() override { ReplaceSkinPlatform(nullptr); }
  std::string KitPath() const { return dir_ / "SkinH_EL.dll"; }
  TempDirectory dir_;
};

TEST_F(Deployment, AFreshDirectoryGetsTheKitListedAsHidden) {
  EnsureSkinEngineFile();
  EXPECT_EQ(ReadText(KitPath()), KitImage());
  EXPECT_EQ(ReadText(dir_ / ".hidden"), "SkinH_EL.dll\n");
  struct stat info;
  ASSERT_EQ(stat(KitPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_NE(info.st_mode & S_IWUSR, 0u) << "left writable, never read-only";
  // Names() includes dot files, so a leftover temporary file would show here under whatever name
  // it had.
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"SkinH_EL.dll", ".hidden"})) << "no temporary file left";
}

TEST_F(Deployment, ASecondCallChangesNothing) {
  EnsureSkinEngineFile();
  EnsureSkinEngineFile();
  EXPECT_EQ(ReadText(dir_ / ".hidden"), "SkinH_EL.dll\n");
  EXPECT_EQ(ReadText(KitPath()), KitImage());
}

TEST_F(Deployment, AnExistingFileIsLeftAsItIs) {
  WriteText(KitPath(), "an older build");
  // A fixed old time makes a rewrite visible even if it left the same text and mode behind.
  const timespec long_ago[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, KitPath().c_str(), long_ago, 0), 0);
  ASSERT_EQ(chmod(KitPath().c_str(), 0444), 0);
  EnsureSkinEngineFile();
  struct stat info;
  ASSERT_EQ(stat(KitPath().c_str(), &info), 0);
  EXPECT_EQ(ReadText(KitPath()), "an older build");
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(info.st_mtim.tv_sec, 978307200);
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"SkinH_EL.dll"}) << "not even listed as hidden";
}

// Something already standing at the kit's path: `make` creates it, and `unchanged` tells whether
// it is still as made.
struct ExistingEntry {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::function<bool(const std::string& path)> unchanged;
};

// Found by GoogleTest when it prints a parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const ExistingEntry& entry, std::ostream* out) { *out << entry.name; }

// lstat looks at the entry itself, so a symbolic link counts as a link even when its target is
// missing.
bool IsKind(const std::string& path, mode_t kind) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// The link's check also looks at its target, as a write that followed the link would land there
// instead.
const ExistingEntry kEntries[] = {
    {"directory", [](const std::string& p) { mkdir(p.c_str(), 0755); },
     [](const std::string& p) { return IsKind(p, S_IFDIR); }},
    {"empty_file", [](const std::string& p) { WriteText(p, ""); },
     [](const std::string& p) { return IsKind(p, S_IFREG) && ReadText(p).empty(); }},
    {"dangling_link", [](const std::string& p) { (void)symlink("/nonexistent/kit", p.c_str()); },
     [](const std::string& p) { return IsKind(p, S_IFLNK) && access("/nonexistent/kit", F_OK) != 0; }},
};

class EntryOfThatName : public Deployment, public testing::WithParamInterface<ExistingEntry> {};

TEST_P(EntryOfThatName, CountsAsTheKitAndIsLeftAlone) {
  GetParam().make(KitPath());
  EnsureSkinEngineFile();
  EXPECT_TRUE(GetParam().unchanged(KitPath()));
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"SkinH_EL.dll"});
}

INSTANTIATE_TEST_SUITE_P(Table, EntryOfThatName, testing::ValuesIn(kEntries),
                         [](const testing::TestParamInfo<ExistingEntry>& info) { return info.param.name; });

TEST_F(Deployment, TheHiddenListKeepsItsOtherLines) {
  // The missing newline has to be supplied first, or the last line would become
  // "savesSkinH_EL.dll".
  WriteText(dir_ / ".hidden", "notes.txt\nsaves");  // no newline at the end
  EnsureSkinEngineFile();
  EXPECT_EQ(ReadText(dir_ / ".hidden"), "notes.txt\nsaves\nSkinH_EL.dll\n");
}

TEST_F(Deployment, ANameAlreadyListedIsNotAddedTwice) {
  WriteText(dir_ / ".hidden", "a\nSkinH_EL.dll\nb\n");
  EnsureSkinEngineFile();
  EXPECT_EQ(ReadText(KitPath()), KitImage());
  EXPECT_EQ(ReadText(dir_ / ".hidden"), "a\nSkinH_EL.dll\nb\n");
}

// Root writes anywhere, so the child gives up root first.
bool DropToNobody() {
  // Without root the directory's mode already binds this process, so there is nothing to give up.
  if (geteuid() != 0) return true;
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  // The order matters: once the user id is dropped, the process may no longer change its groups. A
  // failed step ends the chain and gives false.
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

TEST_F(Deployment, AReadOnlyDirectoryGetsNothing) {
  // TempDirectory's destructor gives the owner's rights back, so the directory can still be
  // removed.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  const int status = InChild([] {
    // Status 3 tells a failed setup from a finished run. Without it the test could pass, or fail,
    // for the wrong reason.
    if (!DropToNobody()) return 3;
    EnsureSkinEngineFile();
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(Deployment, AWriteThatFailsHalfwayLeavesNothing) {
  const int status = InChild([] {
    // By default this signal kills a process that writes past the limit. Ignored, the write
    // returns an error instead, which is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, 4096};  // far less than the kit: the disk is "full"
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
    EnsureSkinEngineFile();
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(dir_.Names().empty()) << "neither a short kit nor a temporary file";
}

// Six processes race to create the same file. Exactly one may report Written, the others must not
// report Failed, and the file must hold one writer's bytes.
TEST_F(Deployment, ProgramsStartingTogetherNeverOverwriteEachOther) {
  constexpr int kWriters = 6;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      // Each child closes its own copy of the write end. The read below ends when no copy is left
      // open, so a child that kept one would wait for ever.
      close(gate[1]);
      char go;
      // Nothing is ever written to the pipe, so a read that gives 0 means the parent has closed
      // its end too.
      if (read(gate[0], &go, 1) != 0) _exit(9);  // all start when the gate closes
      // Each writer has its own letter, 'a' to 'f', so a mixture of two writers would show in the
      // content.
      const std::string bytes(200000, static_cast<char>('a' + i));
      const auto outcome = WriteNewFileAtomically(
          g_directory + "/SkinH_EL.dll", {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
      // The outcome travels back as the exit status, which the parent compares with the enum's
      // values.
      _exit(static_cast<int>(outcome));
    }
    children.push_back(child);
  }
  close(gate[0]);
  // Opens the gate, after all the children have been started.
  close(gate[1]);
  int written = 0;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    written += WEXITSTATUS(status) == static_cast<int>(NewFileOutcome::Written);
    EXPECT_NE(WEXITSTATUS(status), static_cast<int>(NewFileOutcome::Failed));
  }
  EXPECT_EQ(written, 1);
  const std::string content = ReadText(KitPath());
  ASSERT_EQ(content.size(), 200000u);
  // Whichever letter came first must fill all 200000 places; which writer wins is left open.
  EXPECT_EQ(content, std::string(200000, content[0])) << "one writer's bytes, whole";
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"SkinH_EL.dll"});
}

TEST_F(Deployment, PathEntryExistsSeesEveryKindOfEntry) {
  EXPECT_FALSE(PathEntryExists(KitPath()));
  EXPECT_FALSE(PathEntryExists(""));
  // The target "missing" is never created, so a check that followed the link would wrongly find
  // nothing.
  ASSERT_EQ(symlink("missing", KitPath().c_str()), 0);
  EXPECT_TRUE(PathEntryExists(KitPath()));
  EXPECT_TRUE(PathEntryExists(dir_.path()));
}

}  // namespace
