#pragma once
// The application runtime: the services the program's routines stand on. The
// core sees only this header; behind it stand GTK and POSIX (linux/) or Win32
// (windows/).
#include <string>

#include "runtime/window_description.h"

namespace rt {

using Routine = void (*)();

// Makes the executable's directory current and readies the toolkit. A display
// that cannot be opened is fatal.
void Initialise();

// Stores the one exit routine. It runs once, on whichever road leads to the end,
// and never after a fatal error.
void RegisterExitRoutine(Routine routine);

// Creates the window invisible with its controls, raises its creation event,
// then shows and activates it if it still exists.
void LoadWindow(const WindowDescription& description);

// Dispatches events until the quit message; returns at once if no window of
// the program is alive.
void RunMessageLoop();

// Dispatches what is queued now; stops at a requested quit, which stays pending.
void ProcessPendingEvents();

// Requests the end of the message loop with `code`.
void PostQuit(int code);

// Runs the shutdown steps and ends the process with `exit_code`.
[[noreturn]] void End(int exit_code);

// The runtime's own error box, then the end with -1 (status 255 to a POSIX
// parent); the exit routine does not run.
[[noreturn]] void FatalError(const std::string& utf8_message);

// A function of a library called by name. The library is loaded at the first
// call of one of its functions; a library or a function that cannot be found
// is fatal. Linux: the executable's directory first. Windows: a system library
// from the system folder only, any other (the skin kit) only from beside the
// executable, so nothing planted elsewhere is ever loaded.
void* FunctionByName(const char* library, const char* function);

// Before the libraries loaded by name are unloaded at shutdown, `function`
// of `library` is called, without arguments, if the library is loaded and
// exports it: work a library must do on the GUI thread (taking its hooks and
// subclasses off windows) is done there, not under the system's loader lock
// while it is unloaded. A library without the function is unloaded as it is.
void CallBeforeUnloading(const char* library, const char* function);

// The executable's directory, with no trailing separator: "" for the root on
// Linux, "C:" for a drive's root on Windows, where it is UTF-8.
std::string ExecutableDirectory();

// Runs `startup`, then the normal end: the process ends with the quit
// message's code.
[[noreturn]] void RunProgram(int (*startup)());

}  // namespace rt
