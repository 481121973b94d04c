#pragma once
// What the exception being handled is, for the runtime's terminate handlers
// on both platforms.
namespace rt {

// True when the exception now being handled is std::bad_alloc: memory ran
// out and nothing caught it.
bool EndsInOutOfMemory();

}  // namespace rt
