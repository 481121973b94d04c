#pragma once
// Where the process may load libraries from.
namespace rt {

// Libraries named without a path come from the system folder only: a file of a
// system library's name put beside the executable or in the current directory
// is never loaded. Runs before anything else of the runtime.
void RestrictDllSearch();

}  // namespace rt
