#pragma once
// Memory that runs out is one of the runtime's fatal errors: the error box,
// status 255, no exit routine. Code that expects an allocation to fail and
// has a way round it (the Internet layer turns it into a failed call) catches
// it as before; an allocation failure that nothing catches takes this road
// instead of an abort, wherever on the GUI thread it happens, callbacks of the
// toolkit included: the failure is seen before anything is unwound.
namespace rt {

void TakeOutOfMemoryToFatalError();

}  // namespace rt
