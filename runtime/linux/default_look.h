#pragma once
namespace rt {
// The plain look of the program's windows before any skin: the system's
// colours, a compact title bar, the red label. A skin, installed at a higher
// priority, overrides all of it.
void InstallDefaultLook();
}  // namespace rt
