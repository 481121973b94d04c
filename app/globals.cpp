#include "app/globals.h"

Text UpdatePageAddress;
Text VersionFlag;

void ReleaseGlobals() {
  Text().swap(UpdatePageAddress);
  Text().swap(VersionFlag);
}
