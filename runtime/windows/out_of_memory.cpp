#include "runtime/windows/out_of_memory.h"

#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "runtime/runtime.h"
#include "runtime/windows/error_texts.h"
#include "runtime/uncaught_exception.h"

namespace rt {
namespace {

// Address space set aside and given back when memory runs out, so the error
// box can still be built. Never written to, so it takes no memory until then.
constexpr std::size_t kReserveBytes = std::size_t{4} << 20;

void* g_reserve = nullptr;
std::terminate_handler g_previous_handler = nullptr;
DWORD g_gui_thread = 0;
bool g_ending = false;

bool OnGuiThread() { return GetCurrentThreadId() == g_gui_thread; }

// Allocates nothing: the last word when even the box found no memory.
[[noreturn]] void EndAtOnce() {
  constexpr char kLine[] = "qingzhuan: 内存不足。\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
  ExitProcess(static_cast<UINT>(-1));
}

[[noreturn]] void OnTerminate() {
  if (g_ending || (OnGuiThread() && EndsInOutOfMemory())) EndForLackOfMemory();
  if (g_previous_handler != nullptr) g_previous_handler();
  std::abort();
}

}  // namespace

void TakeOutOfMemoryToFatalError() {
  g_gui_thread = GetCurrentThreadId();
  if (g_reserve == nullptr) g_reserve = std::malloc(kReserveBytes);
  const std::terminate_handler previous = std::set_terminate(&OnTerminate);
  if (previous != &OnTerminate) g_previous_handler = previous;
}

void EndForLackOfMemory() noexcept {
  if (g_ending) EndAtOnce();
  g_ending = true;
  std::free(g_reserve);
  g_reserve = nullptr;
  FatalError(OutOfMemoryMessage());
}

}  // namespace rt
