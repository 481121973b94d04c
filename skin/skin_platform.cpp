/*
 * Keeps the skin platform in use behind a pointer that is never null: it starts at the real table,
 * and a null replacement leads back there.
 */
#include "skin/skin_platform.h"

#include "runtime/runtime.h"
#include "skin/skin_engine.h"

namespace {

Text RealExecutableDirectory() { return rt::ExecutableDirectory(); }

SkinH_AttachResFunction RealAttachRes() {
  const auto attach =
      reinterpret_cast<SkinH_AttachResFunction>(rt::FunctionByName(SkinEngineFileName, SkinEngineFunctionName));
  rt::CallBeforeUnloading(SkinEngineFileName, SkinEngineShutdownName);
  return attach;
}

const SkinPlatform kRealPlatform{&RealExecutableDirectory, &RealAttachRes};
const SkinPlatform* g_platform = &kRealPlatform;

}  // namespace

const SkinPlatform& CurrentSkinPlatform() { return *g_platform; }

// Only the pointer is kept, so the caller's table must outlive its use.
void ReplaceSkinPlatform(const SkinPlatform* platform) { g_platform = platform ? platform : &kRealPlatform; }
