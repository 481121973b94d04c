#include "app/startup.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "runtime/runtime.h"
#include "skin/skin_engine.h"
#include "update/update_check.h"

int StartupRoutine() {
  rt::Initialise();
  rt::RegisterExitRoutine(&ReleaseGlobals);
  rt::LoadWindow(MainWindow());
  rt::RunMessageLoop();
  return 0;
}

namespace {
constexpr int kProgramSkin = 4;
}

// No result is tested between the steps: each deals with its own failures, and
// the update check may end the program inside EnforceUpdate.
void OnMainWindowCreated() {
  ApplyWindowSkin(kProgramSkin);
  FetchUpdateInfo();
  EnforceUpdate();
}
