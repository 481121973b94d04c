#pragma once
// The system's shell and the kernel's pause, behind neutral types.
#include <cstdint>
#include <string>

namespace shell {

// Opens `address` with the shell's verb "open" and waits until the shell has
// handed it on, so that a process ending at once does not cut it off; no
// error box is shown. Returns the shell's code: above 32 on success.
std::uintptr_t OpenWithShell(void* owner, const std::wstring& address, int show);

// Pauses the calling thread; nothing is dispatched meanwhile.
void PauseThread(std::uint32_t milliseconds);

}  // namespace shell
