#pragma once
// One top-level window as a player sees it, written as JSON: its title,
// places, frame style, focus, what MSAA says, and each child control. Only
// queries are made: nothing read here is changed by the reading.
#include <windows.h>

#include "json_writer.h"

namespace reader {

void WriteWindow(JsonWriter& out, HWND window);

}  // namespace reader
