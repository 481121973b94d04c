// The real program with two additions for tests:
// - each milestone of its life is written to standard error with a
//   CLOCK_MONOTONIC time stamp, so tests can see the order of events from
//   outside;
// - QZ_PROBE_FAIL_ALLOCATION=<milestone> makes the first allocation on the
//   GUI thread after that milestone fail, as when memory runs out.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/startup.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace {

const char* g_fail_after = nullptr;
std::atomic<bool> g_fail_next_allocation{false};
pid_t g_gui_thread = 0;

void Report(const char* milestone) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "qz-milestone %s %lld.%09ld\n", milestone, static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::fflush(stderr);
  if (g_fail_after != nullptr && std::strcmp(milestone, g_fail_after) == 0) g_fail_next_allocation = true;
}

bool ShouldFail() {
  if (!g_fail_next_allocation.load(std::memory_order_relaxed)) return false;
  if (static_cast<pid_t>(syscall(SYS_gettid)) != g_gui_thread) return false;
  return g_fail_next_allocation.exchange(false);
}

}  // namespace

void* operator new(std::size_t size) {
  if (ShouldFail()) throw std::bad_alloc();
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

int main() {
  g_gui_thread = static_cast<pid_t>(syscall(SYS_gettid));
  g_fail_after = std::getenv("QZ_PROBE_FAIL_ALLOCATION");
  rt::SetObserver(&Report);
  rt::RunProgram(&StartupRoutine);
}
