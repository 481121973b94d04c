#include "runtime/linux/web_sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "runtime/lifecycle.h"

extern char** environ;

namespace rt {
namespace {

// Far more than bubblewrap needs even on a loaded machine; one that has not
// finished by then counts as unable to make the sandbox.
constexpr int kTrialTimeoutMs = 3000;
constexpr std::size_t kMostErrorBytes = 512;

// The namespaces the engine asks bubblewrap for when it starts a page
// process (a user namespace comes with them when not run by root), and the
// /proc and /dev of its own that it mounts there: the steps a container or a
// hardened kernel may refuse.
const char* const kTrialArguments[] = {kBubblewrapPath, "--die-with-parent", "--unshare-pid", "--unshare-uts",
                                       "--unshare-net", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
                                       "/bin/true", nullptr};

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
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    trial.failure = "无法试运行 bwrap";
    return;
  }
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), pipe_ends[1], STDERR_FILENO);
  const int spawned = posix_spawn(&trial.pid, kBubblewrapPath, actions.get(), nullptr,
                                  const_cast<char* const*>(kTrialArguments), environ);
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

void Collect(Trial& trial) {
  bool timed_out = false;
  const std::string errors = ReadErrorsUntilEnd(trial.errors, timed_out);
  close(trial.errors);
  trial.errors = -1;
  if (timed_out) kill(trial.pid, SIGKILL);
  const int status = WaitForExit(trial.pid);
  trial.pid = -1;
  if (!timed_out && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  const std::string said = FirstLine(errors);
  if (timed_out) {
    trial.failure = "bwrap 无响应";
  } else if (!said.empty()) {
    trial.failure = said;
  } else {
    trial.failure = "bwrap 试运行失败";
  }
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
