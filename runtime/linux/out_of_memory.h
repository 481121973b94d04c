#pragma once
// Memory that runs out is one of the runtime's fatal errors: the error box,
// status 255, no exit routine. Code that expects an allocation to fail and
// has a way round it (the Internet layer turns it into a failed call) catches
// it as before; an allocation failure on the GUI thread that nothing catches
// takes this road instead of an abort. Nothing is unwound first, so the
// failure may come from inside a callback of the toolkit too; the box then
// runs its own loop from there, as every fatal error's box does.
namespace rt {

void TakeOutOfMemoryToFatalError();

}  // namespace rt
