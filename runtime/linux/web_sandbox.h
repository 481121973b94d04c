#pragma once
// Web pages run in processes that bubblewrap shuts away from the player's
// files. The web engine aborts the whole program when bubblewrap is missing or
// cannot make its namespaces, so the program tries bubblewrap itself first:
// the trial starts with the runtime and runs beside the toolkit's start; its
// answer is collected when the web context is made. The trial asks for what
// the engine's own launch asks for. A machine where bubblewrap refuses runs
// its pages unsandboxed, and says so in one line on standard error; a trial
// that is merely slow leaves the sandbox on.
#include <string>

namespace rt {

// Starts the trial run of bubblewrap; does not wait for it. A second call
// does nothing.
void StartWebSandboxTrial();

// Whether web processes can be sandboxed here: waits for the trial (starting
// it if nobody has) and, the first time the answer is no, writes the one line.
bool WebSandboxUsable();

// The two programs the web engine runs to make the sandbox, at the paths the
// engine was built with.
inline constexpr const char* kBubblewrapPath = "/usr/bin/bwrap";
inline constexpr const char* kDBusProxyPath = "/usr/bin/xdg-dbus-proxy";

// The line written when web processes run unsandboxed, for `reason`.
std::string UnsandboxedNotice(const std::string& reason);

}  // namespace rt
