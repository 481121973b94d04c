#include "runtime/linux/web_sandbox.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "runtime/lifecycle.h"

extern char** environ;

namespace rt {
namespace {

// Far more than bubblewrap needs even on a loaded machine. A trial still
// running then is no refusal: the sandbox stays on, and the engine makes it
// when its first page process starts.
constexpr int kTrialTimeoutMs = 3000;
constexpr std::size_t kMostErrorBytes = 512;

// What the engine asks bubblewrap for when it starts a page process and the
// bus proxy beside it, beyond plain binds: namespaces of pid, host name,
// network and System V IPC (a user namespace comes with them when not run by
// root), a /proc, /dev and /tmp of their own, and a seccomp filter. Each is a step a container or a hardened
// kernel may refuse; one the trial skipped would pass here and then fail every
// page process. The filter comes on standard input.
const char* const kTrialArguments[] = {
    kBubblewrapPath, "--die-with-parent", "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc",
    "--seccomp", "0", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "/bin/true",
    nullptr};

// A seccomp program that allows every system call: the trial asks whether a
// filter can be installed at all, the engine brings its own.
const sock_filter kAllowEverything[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};

// A file holding the filter, read from its start; -1 if none could be made.
int AllowEverythingFilter() {
  const int fd = memfd_create("qz-seccomp-trial", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (write(fd, kAllowEverything, sizeof kAllowEverything) != static_cast<ssize_t>(sizeof kAllowEverything) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

struct Trial {
  bool started = false;
  pid_t pid = -1;
  int errors = -1;  // bubblewrap's standard error
  std::optional<std::string> failure;  // set once the answer is known to be no
  bool answered = false;
};

Trial& TheTrial() {
  static Trial trial;
  return trial;
}

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string FirstLine(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  const auto end = line.find_last_not_of(" \r\t");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

std::optional<std::string> MissingProgram() {
  for (const char* path : {kBubblewrapPath, kDBusProxyPath}) {
    if (access(path, X_OK) != 0) return std::string(path) + " 不可用";
  }
  return std::nullopt;
}

void Spawn(Trial& trial) {
  const int filter = AllowEverythingFilter();
  int pipe_ends[2];
  if (filter < 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    if (filter >= 0) close(filter);
    trial.failure = "无法试运行 bwrap";
    return;
  }
  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), filter, STDIN_FILENO);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), pipe_ends[1], STDERR_FILENO);
  const int spawned = posix_spawn(&trial.pid, kBubblewrapPath, actions.get(), nullptr,
                                  const_cast<char* const*>(kTrialArguments), environ);
  close(filter);
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    trial.pid = -1;
    trial.failure = std::string("无法启动 ") + kBubblewrapPath;
    return;
  }
  trial.errors = pipe_ends[0];
}

// Everything bubblewrap writes until it ends (its standard error closes), or
// until the deadline.
std::string ReadErrorsUntilEnd(int fd, bool& timed_out) {
  std::string text;
  const long long deadline = NowMs() + kTrialTimeoutMs;
  timed_out = false;
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      timed_out = true;
      return text;
    }
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline is checked above
    char buffer[256];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return text;
    if (text.size() < kMostErrorBytes) text.append(buffer, static_cast<std::size_t>(count));
  }
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Only bubblewrap's refusal switches the sandbox off; a trial that has not
// answered in time says nothing either way.
void Collect(Trial& trial) {
  bool timed_out = false;
  const std::string errors = ReadErrorsUntilEnd(trial.errors, timed_out);
  close(trial.errors);
  trial.errors = -1;
  if (timed_out) kill(trial.pid, SIGKILL);
  const int status = WaitForExit(trial.pid);
  trial.pid = -1;
  if (timed_out || (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)) return;
  const std::string said = FirstLine(errors);
  trial.failure = said.empty() ? "bwrap 试运行失败" : said;
}

}  // namespace

std::string UnsandboxedNotice(const std::string& reason) {
  return "qingzhuan: 无法为网页建立沙箱（" + reason + "），网页进程在沙箱外运行。";
}

void StartWebSandboxTrial() {
  Trial& trial = TheTrial();
  if (trial.started) return;
  trial.started = true;
  trial.failure = MissingProgram();
  if (!trial.failure) Spawn(trial);
  Notify("sandbox-trial");
}

bool WebSandboxUsable() {
  Trial& trial = TheTrial();
  if (trial.answered) return !trial.failure;
  StartWebSandboxTrial();
  Notify("sandbox-wait");
  if (trial.pid > 0) Collect(trial);
  trial.answered = true;
  Notify("sandbox-answered");
  if (trial.failure) {
    std::fprintf(stderr, "%s\n", UnsandboxedNotice(*trial.failure).c_str());
    std::fflush(stderr);
  }
  return !trial.failure;
}

}  // namespace rt
