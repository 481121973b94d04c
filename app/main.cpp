/*
 * Hands the entry routine to the runtime, whose result becomes the exit code.
 */
#include "app/startup.h"
#include "runtime/runtime.h"

int main() { rt::RunProgram(&StartupRoutine); }
