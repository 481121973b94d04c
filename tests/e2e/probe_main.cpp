// The real program with additions for tests:
// - each milestone of its life is written to standard error with a
//   CLOCK_MONOTONIC time stamp, so tests can see the order of events from
//   outside; where the libraries are said to be unloaded, the probe also
//   looks whether the kit is really gone from the process;
// - QZ_PROBE_FAIL_ALLOCATION=<milestone> makes an allocation fail right
//   there, as when memory runs out: the failure leaves the program's own
//   code exactly as a failed allocation of that code would.
#include <link.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "app/startup.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace {

const char* g_fail_at = nullptr;

void Print(const char* milestone) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "qz-milestone %s %lld.%09ld\n", milestone, static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::fflush(stderr);
}

int CountKit(dl_phdr_info* info, size_t, void* count) {
  const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
  if (name.ends_with("/SkinH_EL.dll")) ++*static_cast<int*>(count);
  return 0;
}

bool KitMapped() {
  int count = 0;
  dl_iterate_phdr(&CountKit, &count);
  return count > 0;
}

void Report(const char* milestone) {
  Print(milestone);
  if (std::strcmp(milestone, "libraries-unloaded") == 0 && KitMapped()) Print("kit-still-loaded");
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
