// The kit's one exported function, and its clean-up when it is unloaded.
#include <cstddef>

#include "kit/linux/skin_theme.h"

extern "C" __attribute__((visibility("default"))) int SkinH_AttachRes(const void* data, int size, const char* text,
                                                                      int a, int b, int c) noexcept;

// `text` and the three integers are reserved: any value is accepted and none
// changes what is applied. The skin's bytes are read during the call only.
// Returns 1 when the skin was applied, 0 when it was rejected (null data, a
// size of 0 or less, or bytes that are not a well-formed skin) and -1 when a
// well-formed skin could not be applied (no display, out of memory); after 0
// or -1 the skin applied before, if any, stays on.
int SkinH_AttachRes(const void* data, int size, const char* /*text*/, int /*a*/, int /*b*/, int /*c*/) noexcept {
  if (data == nullptr || size <= 0) return static_cast<int>(kit::AttachOutcome::Rejected);
  try {
    return static_cast<int>(kit::AttachSkin(data, static_cast<std::size_t>(size)));
  } catch (...) {
    return static_cast<int>(kit::AttachOutcome::Failed);
  }
}

// Runs when the library is unloaded (dlclose) or the process exits normally:
// GTK must keep nothing that belongs to a library about to disappear.
__attribute__((destructor)) static void TakeOffSkinAtUnload() { kit::RemoveSkin(); }
