// The real program with two additions for tests:
// - each milestone of its life is written to standard error with a
//   CLOCK_MONOTONIC time stamp, so tests can see the order of events from
//   outside;
// - QZ_PROBE_FAIL_ALLOCATION=<milestone> makes an allocation fail right
//   there, as when memory runs out: the failure leaves the program's own
//   code exactly as a failed allocation of that code would.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/startup.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace {

const char* g_fail_at = nullptr;

void Report(const char* milestone) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "qz-milestone %s %lld.%09ld\n", milestone, static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::fflush(stderr);
  if (g_fail_at != nullptr && std::strcmp(milestone, g_fail_at) == 0) {
    g_fail_at = nullptr;
    throw std::bad_alloc();
  }
}

}  // namespace

int main() {
  g_fail_at = std::getenv("QZ_PROBE_FAIL_ALLOCATION");
  rt::SetObserver(&Report);
  rt::RunProgram(&StartupRoutine);
}
