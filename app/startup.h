#pragma once

// The entry routine: initialise, register the exit routine, load the main
// window, run the message loop. Always 0.
int StartupRoutine();

// The main window's creation handler: skin, update check, enforcement.
void OnMainWindowCreated();
