#pragma once
// The toolkit-free heart of the runtime: the exit-routine slot, the pending
// quit, and the order of the shutdown steps shared by every road to the end.
#include <functional>

namespace rt {

struct ShutdownSteps {
  std::function<void()> destroy_windows;
  std::function<void()> unload_libraries;
  std::function<void()> ole_uninitialise;
};

class Lifecycle {
 public:
  void RegisterExitRoutine(void (*routine)()) { exit_routine_ = routine; }
  // The fatal road: the routine must not run.
  void ForgetExitRoutine() { exit_routine_ = nullptr; }

  void PostQuit(int code);
  bool QuitPending() const { return quit_pending_; }
  int QuitCode() const { return quit_code_; }

  // After this no event of the program's windows is raised.
  bool EventsEnabled() const { return events_enabled_; }

  // Runs the shutdown steps in their fixed order; a second call does nothing.
  void Shutdown(const ShutdownSteps& steps);

 private:
  void (*exit_routine_)() = nullptr;
  bool quit_pending_ = false;
  int quit_code_ = 0;
  bool events_enabled_ = true;
  bool shut_down_ = false;
};

// Test hook: told of each milestone ("created", "handler-returned", "shown",
// ...). The shutdown's own marks come from the steps themselves, not from the
// code that calls them: "exit-routine" from the program's exit routine,
// "libraries-unloaded" from the unload, "ole-uninitialised" from that step.
// Null by default.
using Observer = void (*)(const char* milestone);
void SetObserver(Observer observer);
void Notify(const char* milestone);

}  // namespace rt
