#pragma once
// The skin kit: its library file beside the executable, and the call that has
// it dress the program's windows in one skin of the catalogue.
#include "core/text.h"

// The kit library's file name, and the one function of it the program calls.
inline constexpr const char* SkinEngineFileName = "SkinH_EL.dll";
inline constexpr const char* SkinEngineFunctionName = "SkinH_AttachRes";
// Called, when the kit has it, before the kit is unloaded: the kit takes its
// look off the windows there, not in its unload notification, where the
// system's loader lock is held.
inline constexpr const char* SkinEngineShutdownName = "SkinKitShutdown";

// `directory` + "/" + the file name; the root directory is "".
Text SkinEnginePathIn(const Text& directory);

// The kit library's place: beside the executable.
Text SkinEnginePath();

// Writes the kit library from SkinEngineImage when no entry of its name exists
// (whatever that entry is, it is left alone), then lists it as hidden. Nothing
// is reported: a failure shows when the library cannot be loaded.
void EnsureSkinEngineFile();

// Makes sure the kit is there, then hands it skin `SkinNumber` of the
// catalogue (1 to 58); any other number hands it a null pointer and length 0.
void ApplyWindowSkin(int SkinNumber);
