// A library that answers to the names of the ones the program calls by name,
// so a test can tell which file was loaded.
#include <windows.h>

extern "C" {

// The kit's shutdown call: leaves a mark the test reads after the unload.
__declspec(dllexport) void __stdcall SkinKitShutdown() { SetEnvironmentVariableW(L"QZ_STAND_IN_SHUT_DOWN", L"1"); }

__declspec(dllexport) int __stdcall SkinH_AttachRes(const unsigned char*, int, const char*, int, int, int) {
  return 4242;
}

__declspec(dllexport) void* __stdcall InternetOpenA(const char*, unsigned long, const char*, const char*,
                                                    unsigned long) {
  return nullptr;
}

}
