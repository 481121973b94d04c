#pragma once
// The check runs its steps one after another, each waiting for the engine's
// answer while the window's messages are dispatched.
#include <windows.h>

#include <functional>

namespace check {

// Dispatches messages until `done` is true (true) or `timeout_ms` has passed
// or the maker closed the window (false).
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms);

// Dispatches messages for `ms` milliseconds.
void PumpFor(DWORD ms);

// The maker closed the window: what is left is not run.
bool Cancelled();
void Cancel();

}  // namespace check
