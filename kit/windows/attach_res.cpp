// The kit's one exported function, Windows half. The skin is read and checked
// with the same format code as on Linux and kept for the life of the library;
// a later call replaces it, and unloading the library frees it.
#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "kit/skin_reader.h"

namespace {

enum AttachResult : int { kFailed = -1, kRejected = 0, kApplied = 1 };

std::unique_ptr<kit::Skin>& CurrentSkin() {
  static std::unique_ptr<kit::Skin> skin;
  return skin;
}

int Attach(const void* data, std::size_t size) {
  kit::ReadResult read = kit::ReadSkin(data, size);
  if (!read.ok()) return kRejected;
  CurrentSkin() = std::make_unique<kit::Skin>(std::move(read.skin));
  return kApplied;
}

}  // namespace

// `text` and the three integers are reserved: any value is accepted and none
// changes what is applied. The skin's bytes are read during the call only.
// Returns 1 when the skin was taken, 0 when it was rejected (null data, a
// size of 0 or less, or bytes that are not a well-formed skin) and -1 when a
// well-formed skin could not be kept (out of memory); after 0 or -1 the skin
// taken before, if any, stays on.
extern "C" int WINAPI SkinH_AttachRes(const void* data, int size, const char* /*text*/, int /*a*/, int /*b*/,
                                      int /*c*/) noexcept {
  if (data == nullptr || size <= 0) return kRejected;
  try {
    return Attach(data, static_cast<std::size_t>(size));
  } catch (...) {
    return kFailed;
  }
}
