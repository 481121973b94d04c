#include "runtime/lifecycle.h"

namespace rt {

namespace {
Observer g_observer = nullptr;
}

void SetObserver(Observer observer) { g_observer = observer; }

void Notify(const char* milestone) {
  if (g_observer != nullptr) g_observer(milestone);
}

void Lifecycle::PostQuit(int code) {
  if (quit_pending_) return;  // the first quit message decides the code
  quit_pending_ = true;
  quit_code_ = code;
}

void Lifecycle::Shutdown(const ShutdownSteps& steps) {
  if (shut_down_) return;
  shut_down_ = true;
  events_enabled_ = false;
  if (steps.destroy_windows) steps.destroy_windows();
  if (auto routine = exit_routine_) {
    exit_routine_ = nullptr;  // emptied before the call: it can never run twice
    routine();
  }
  if (steps.unload_libraries) steps.unload_libraries();
  if (steps.ole_uninitialise) steps.ole_uninitialise();
}

}  // namespace rt
