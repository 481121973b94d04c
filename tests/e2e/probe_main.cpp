// The real program with one addition: each milestone of its life is written
// to standard error with a CLOCK_MONOTONIC time stamp, so tests can see the
// order of events from outside.
#include <time.h>

#include <cstdio>

#include "app/startup.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace {
void Report(const char* milestone) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "qz-milestone %s %lld.%09ld\n", milestone, static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::fflush(stderr);
}
}  // namespace

int main() {
  rt::SetObserver(&Report);
  rt::RunProgram(&StartupRoutine);
}
