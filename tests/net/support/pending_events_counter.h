#pragma once
// The test executables' stand-in for the runtime's event processing counts its
// calls.
int PendingEventCalls();
void ResetPendingEventCalls();
