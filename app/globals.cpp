/*
 * Holds the two fetched texts and frees their buffers at exit by swapping with empty temporaries.
 */
#include "app/globals.h"

#include "runtime/lifecycle.h"

Text UpdatePageAddress;
Text VersionFlag;

void ReleaseGlobals() {
  Text().swap(UpdatePageAddress);
  Text().swap(VersionFlag);
  rt::Notify("exit-routine");
}
