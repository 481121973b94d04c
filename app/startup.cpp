#include "app/startup.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "runtime/runtime.h"

int StartupRoutine() {
  rt::Initialise();
  rt::RegisterExitRoutine(&ReleaseGlobals);
  rt::LoadWindow(MainWindow());
  rt::RunMessageLoop();
  return 0;
}

void OnMainWindowCreated() {
}
