#pragma once
// A window's icons and its program's icon resource, as the shell and the
// taskbar find them: the sizes of the window's small and large icons, and
// the sizes the executable's first icon group offers.
#include <windows.h>

#include "json_writer.h"

namespace reader {

// "icons": {"small": ICON, "big": ICON, "class_small": ICON, "class_big": ICON,
// "exe_group": [[w, h], ...] | null}, each ICON null for none, else
// {"size": [w, h] | null}: null where the system will not describe another
// process's icon (Wine), as Windows does.
void WriteIcons(JsonWriter& out, HWND window);

}  // namespace reader
