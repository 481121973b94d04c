// The kit's exported functions, Windows half. The skin is read and checked
// with the same format code as on Linux, made ready for GDI, and put on every
// window of the calling thread, present and future; a later call replaces it,
// and the shutdown call (or, failing that, unloading the library) takes it
// off again.
#include <windows.h>

#include <cstddef>
#include <memory>
#include <utility>

#include "kit/skin_reader.h"
#include "kit/windows/skin_session.h"

namespace {

enum AttachResult : int { kFailed = -1, kRejected = 0, kApplied = 1 };

int Attach(const void* data, std::size_t size) {
  kit::ReadResult read = kit::ReadSkin(data, size);
  if (!read.ok()) return kRejected;
  std::unique_ptr<kit::SkinLook> look = kit::SkinLook::Make(std::move(read.skin));
  if (!look) return kFailed;
  return kit::PutOnLook(std::move(look)) ? kApplied : kFailed;
}

}  // namespace

// `text` and the three integers are reserved: any value is accepted and none
// changes what is applied. The skin's bytes are read during the call only.
// Returns 1 when the skin was put on, 0 when it was rejected (null data, a
// size of 0 or less, or bytes that are not a well-formed skin) and -1 when a
// well-formed skin could not be put on (out of memory or of GDI objects); after
// 0 or -1 the skin put on before, if any, stays on.
extern "C" int WINAPI SkinH_AttachRes(const void* data, int size, const char* /*text*/, int /*a*/, int /*b*/,
                                      int /*c*/) noexcept {
  if (data == nullptr || size <= 0) return kRejected;
  try {
    return Attach(data, static_cast<std::size_t>(size));
  } catch (...) {
    return kFailed;
  }
}

// Called by the program on the GUI thread before it unloads the kit: the
// look comes off every window, frames, menus and all, while no loader lock
// is held.
extern "C" void WINAPI SkinKitShutdown() noexcept {
  try {
    kit::TakeOffLook();
  } catch (...) {
  }
}

// Unloaded by FreeLibrary (`reserved` null) by a program that did not call
// the shutdown first, the kit still leaves nothing behind that would call
// into it: hook and subclasses go. Nothing else happens under the loader
// lock: no library is loaded or freed, no window moved, redrawn or given its
// menu back. At process exit the system takes everything anyway.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) noexcept {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) kit::LetGoForUnload();
  return TRUE;
}
