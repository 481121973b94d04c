#pragma once
// The web view's decisions that need no engine: which addresses leave for the
// system's browser, what a failed engine process calls for, where the
// player's data lives, and what the player is told when there is no engine.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/windows/error_texts.h"

namespace rt {

// The engine's data folder under the player's local application data:
// cookies, storage and Flash saves survive a restart there, and an install
// folder, which may be read-only, is never written.
std::wstring WebViewDataFolder(std::wstring_view local_app_data);

// The address of a page's new window as UTF-8 for the system's browser, if
// it is an http or https one; anything else (javascript:, file:, about:) is
// dropped.
std::optional<std::string> AddressForSystemBrowser(std::wstring_view uri);

// What the program does when one of the engine's processes has failed.
enum class Recovery {
  None,      // the engine copes, or shows its own failure page
  Reload,    // the page's process is gone: load the page again
  Recreate,  // the whole engine is gone: a new one, at the same address
};

// `kind` is the engine's failure kind; `recoveries_so_far` counts the
// recoveries made since the last page that loaded well. Only a process that
// has really gone is recovered from, once: a page that keeps crashing before
// it loads ends on the engine's failure page instead of in a loop. A page
// that is only busy (the engine calls it unresponsive every few seconds while
// a large game loads on a slow machine) is never reloaded: that would throw
// away the player's session.
Recovery RecoveryFor(int kind, int recoveries_so_far);

}  // namespace rt
