#include "skin/skin_engine.h"

#include "core/byte_array.h"
#include "resources/resources.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_platform.h"
#include "winapi/file_ops.h"

Text SkinEnginePathIn(const Text& directory) { return directory + "/" + SkinEngineFileName; }

Text SkinEnginePath() { return SkinEnginePathIn(CurrentSkinPlatform().executable_directory()); }

void EnsureSkinEngineFile() {
  const Text path = SkinEnginePath();
  // A write cut short by a crash left its temporary file: it goes now.
  RemoveStrandedTemporaries(path);
  if (PathEntryExists(path)) return;
  // All or nothing: a short file under this name would make every later start
  // fail to load the kit, and nothing would ever rewrite it.
  if (WriteNewFileAtomically(path, ByteArrayPayload(SkinEngineImage)) != NewFileOutcome::Written) return;
  MarkHidden(path);
}

void ApplyWindowSkin(int SkinNumber) {
  EnsureSkinEngineFile();
  const auto skin = SkinPayload(SkinNumber);  // empty outside 1 to SkinCount
  const SkinH_AttachResFunction attach = CurrentSkinPlatform().attach_res();
  attach(skin.empty() ? nullptr : skin.data(), static_cast<int>(skin.size()), "", 0, 0, 0);
}
