#include "runtime/linux/out_of_memory.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "runtime/runtime.h"
#include "runtime/uncaught_exception.h"

namespace rt {
namespace {

// Address space set aside and given back when memory runs out, so the error
// box can still be built. Never written to, so it takes no memory until then.
constexpr std::size_t kReserveBytes = std::size_t{4} << 20;

void* g_reserve = nullptr;
std::terminate_handler g_previous_handler = nullptr;
pid_t g_gui_thread = 0;

bool OnGuiThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == g_gui_thread; }

[[noreturn]] void OnTerminate() {
  static bool ending = false;
  if (ending) {
    // The error box itself found no memory: end the same way without it.
    constexpr char kLine[] = "qingzhuan: 内存不足。\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(255);
  }
  if (OnGuiThread() && EndsInOutOfMemory()) {
    ending = true;
    std::free(g_reserve);
    g_reserve = nullptr;
    FatalError("内存不足。");
  }
  if (g_previous_handler != nullptr) g_previous_handler();
  std::abort();
}

}  // namespace

void TakeOutOfMemoryToFatalError() {
  g_gui_thread = static_cast<pid_t>(syscall(SYS_gettid));
  if (g_reserve == nullptr) g_reserve = std::malloc(kReserveBytes);
  const std::terminate_handler previous = std::set_terminate(&OnTerminate);
  if (previous != &OnTerminate) g_previous_handler = previous;
}

}  // namespace rt
