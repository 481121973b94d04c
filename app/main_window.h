#pragma once
#include "core/text.h"
#include "runtime/window_description.h"

// Host[:port] of the web game portal, fixed when the program is built.
extern const Text GamePortalHost;
// "http://", the portal host, then the game's page.
Text GamePageAddress();

// The program's only window: title, size, and the nine controls in stacking
// order, topmost first.
rt::WindowDescription MainWindow();
