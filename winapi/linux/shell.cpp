/*
 * Opens a file or address through xdg-open, and sleeps for a number of milliseconds. ShellExecuteA
 * checks its arguments, SpawnDetached forks and spawns, and the outcome returns as a small integer
 * cast to HINSTANCE, 42 on success.
 */
#include "winapi/shell.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

extern char** environ;

namespace {

HINSTANCE ResultCode(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// xdg-open is started from a short-lived child so that it is reparented away
// from us at once: nothing is waited for and no zombie is left behind.
bool SpawnDetached(const char* program, const char* argument) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  const pid_t middle = fork();
  if (middle == 0) {
    pid_t grandchild;
    const int rc = posix_spawnp(&grandchild, program, &actions, nullptr, argv, environ);
    // _exit skips the exit handlers and stdio flushing that belong to the parent; 127 reports a
    // failed spawn.
    _exit(rc == 0 ? 0 : 127);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (middle < 0) return false;
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // True means that xdg-open was started, not that it managed to open the argument.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
  if (file == nullptr || *file == '\0') return ResultCode(SE_ERR_FNF);
  if (verb != nullptr && std::strcmp(verb, "open") != 0) return ResultCode(SE_ERR_NOASSOC);
  if (!SpawnDetached("xdg-open", file)) return ResultCode(SE_ERR_NOASSOC);
  return ResultCode(42);
}

void Sleep(DWORD milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns, which keeps the nanoseconds below one second.
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept time back into left, so a signal does not restart the whole
  // sleep.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
