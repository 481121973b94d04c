#include "runtime/windows/dll_search.h"

#include <windows.h>

namespace rt {

void RestrictDllSearch() {
  // Both calls only narrow the search; on a system that refuses them the
  // classic order stays, which is no reason to stop the program.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The empty string also takes the current directory out of the classic
  // search, which some loads that ignore the default directories still use.
  SetDllDirectoryW(L"");
}

}  // namespace rt
