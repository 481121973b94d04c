#pragma once
// Memory that runs out is one of the runtime's fatal errors: the error box,
// exit code -1, no exit routine. Code that expects an allocation to fail and
// has a way round it catches it as before; an allocation failure on the GUI
// thread that nothing catches takes this road instead of an abort. Nothing is
// unwound first, so the box may come up from deep inside a call; it runs its
// own loop from there, as every fatal error's box does.
namespace rt {

void TakeOutOfMemoryToFatalError();

// The same road taken on purpose, where an allocation failure is caught at a
// boundary no exception may cross (a window procedure). A second failure on
// the way ends the process at once, without the box.
[[noreturn]] void EndForLackOfMemory() noexcept;

}  // namespace rt
