#pragma once
// The system's own message box with a time-out, kept in front of every other
// window. Where the system lets the time pass without closing it (Wine's box
// has no time-out), the box is ended here a little after its time, counted
// from when it is first on screen.
#include <cstdint>
#include <string>

namespace user32 {

// Returns what the box returns: the button pressed, or IDTIMEOUT.
int ShowTimedBox(void* owner, const std::wstring& text, const std::wstring& caption, std::uint32_t type,
                 std::uint16_t language, std::uint32_t milliseconds);

}  // namespace user32
