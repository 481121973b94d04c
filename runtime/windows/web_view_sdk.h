#pragma once
// The web view SDK's interfaces, as this compiler takes them: with
// WIN32_LEAN_AND_MEAN the header misses the OLE declarations it relies on.
#include <windows.h>
#include <objidl.h>
#include <oaidl.h>

#include <WebView2.h>
