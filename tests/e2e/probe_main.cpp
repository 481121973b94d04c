// The real program with one addition: each milestone of its life is written
// to standard error with a CLOCK_MONOTONIC time stamp, so tests can see the
// order of events from outside. Where the libraries are said to be unloaded,
// the probe also looks whether the kit is really gone from the process.
#include <link.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/startup.h"
#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace {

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
}

}  // namespace

int main() {
  rt::SetObserver(&Report);
  rt::RunProgram(&StartupRoutine);
}
