#pragma once
// What skinning needs from below: the executable's directory and the kit's
// function, looked up by name. A seam, so tests can stand in for both.
#include "core/text.h"

using SkinH_AttachResFunction = int (*)(const void* data, int size, const char* text, int a, int b, int c);

struct SkinPlatform {
  Text (*executable_directory)();
  SkinH_AttachResFunction (*attach_res)();  // loads the kit on first use; fatal if it cannot
};

const SkinPlatform& CurrentSkinPlatform();

// Puts `platform` in place of the real one; null puts the real one back.
void ReplaceSkinPlatform(const SkinPlatform* platform);
