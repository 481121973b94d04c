#pragma once
// A window's icons and its program's icon resource, as the shell and the
// taskbar find them: the sizes of the window's small and large icons, and
// the sizes the executable's first icon group offers.
#include <windows.h>

#include "json_writer.h"

namespace reader {

// "icons": {"small": [w, h] | null, "big": ..., "class_small": ..., "class_big": ...,
// "exe_group": [[w, h], ...]}
void WriteIcons(JsonWriter& out, HWND window);

}  // namespace reader
