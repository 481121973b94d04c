// The skin kit's deployment on a hostile file system: a read-only mount, a
// full disk, no inodes left, room for the kit but not for the hidden list, and
// copies of the program starting together. Each case gets a tmpfs of its own,
// mounted in this process's private mount namespace (tests/faults/privately
// --mount), so nothing is seen outside and nothing stays behind. What a deploy
// may leave is the kit whole or no kit at all: never a short file, never a
// temporary one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/byte_array.h"
#include "resources/resources.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kKit = "SkinH_EL.dll";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string KitImage() {
  const auto payload = ByteArrayPayload(SkinEngineImage);
  return {payload.begin(), payload.end()};
}

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// A tmpfs of its own on a fresh directory, gone again at the end.
class PrivateMount {
 public:
  PrivateMount(const std::string& options, unsigned long flags) {
    std::string pattern = (fs::temp_directory_path() / "qz-deploy-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", flags, options.c_str()) == 0;
  }
  ~PrivateMount() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) rmdir(path_.c_str());
  }
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

pid_t Start(const std::vector<std::string>& arguments, int stdin_fd) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct FileSystemCase {
  const char* name;
  const char* options;  // tmpfs mount options
  unsigned long flags;
  std::function<void(const std::string& directory)> expect;
};

void PrintTo(const FileSystemCase& c, std::ostream* out) { *out << c.name; }

void ExpectNothing(const std::string& directory) {
  EXPECT_EQ(Names(directory), std::set<std::string>{}) << "neither a short kit nor a temporary file";
}

// The kit fits, the hidden list or its line does not: the kit stays whole
// and in use, only not hidden.
void ExpectWholeKitWithoutTemporaries(const std::string& directory) {
  EXPECT_EQ(ReadFile(directory + "/" + kKit), KitImage());
  for (const std::string& name : Names(directory)) EXPECT_TRUE(name == kKit || name == ".hidden") << name;
  const std::string hidden = ReadFile(directory + "/.hidden");
  EXPECT_TRUE(hidden.empty() || hidden == kKit + "\n") << hidden;
}

std::string PagesFor(std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return std::to_string((bytes + page - 1) / page * page);
}

const FileSystemCase kFileSystems[] = {
    {"read_only", "size=4m", MS_RDONLY, &ExpectNothing},
    {"full_disk", "size=64k", 0, &ExpectNothing},
    {"no_inode_left", "nr_inodes=1", 0, &ExpectNothing},
    {"one_inode_left", "nr_inodes=2", 0, &ExpectWholeKitWithoutTemporaries},
    {"room_for_the_kit_only", nullptr, 0, &ExpectWholeKitWithoutTemporaries},
};

class DeployOn : public testing::TestWithParam<FileSystemCase> {};

TEST_P(DeployOn, LeavesTheKitWholeOrNotAtAll) {
  const FileSystemCase& c = GetParam();
  const std::string options = c.options ? c.options : "size=" + PagesFor(KitImage().size());
  PrivateMount disk(options, c.flags);
  ASSERT_TRUE(disk.mounted()) << "mount -t tmpfs -o " << options << " needs a private mount namespace";
  EXPECT_EQ(ExitStatusOf(Start({QZ_DEPLOY_DRIVER, disk.path()}, -1)), 0);
  c.expect(disk.path());
}

INSTANTIATE_TEST_SUITE_P(Table, DeployOn, testing::ValuesIn(kFileSystems),
                         [](const auto& info) { return std::string(info.param.name); });

// Copies of the program in one fresh directory, let go at one moment: one of
// them writes the kit, whole; it is listed as hidden once.
TEST(DeployTogether, CopiesStartingAtOnceLeaveOneWholeKitListedOnce) {
  constexpr int kRounds = 8;
  constexpr int kCopies = 4;
  for (int round = 0; round < kRounds; ++round) {
    PrivateMount disk("size=64m", 0);
    ASSERT_TRUE(disk.mounted());
    const std::string program = disk.path() + "/program";
    fs::copy_file(QZ_DEPLOY_DRIVER, program);
    int gate[2];
    ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
    std::vector<pid_t> copies;
    for (int i = 0; i < kCopies; ++i) copies.push_back(Start({program, "--gate"}, gate[0]));
    close(gate[0]);
    close(gate[1]);  // every copy goes now
    for (pid_t copy : copies) EXPECT_EQ(ExitStatusOf(copy), 0);

    EXPECT_EQ(Names(disk.path()), (std::set<std::string>{"program", kKit, ".hidden"})) << "round " << round;
    EXPECT_EQ(ReadFile(disk.path() + "/" + kKit), KitImage()) << "round " << round;
    EXPECT_EQ(ReadFile(disk.path() + "/.hidden"), kKit + "\n") << "round " << round;
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
