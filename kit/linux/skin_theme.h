#pragma once
// Puts a skin on every window of the process, present and future, and takes
// it off again. GTK side of the kit; call on the GUI thread.
#include <cstddef>

namespace kit {

enum class AttachOutcome {
  Applied = 1,   // the skin now dresses the process's windows
  Rejected = 0,  // no data, or not a well-formed skin: nothing changed
  Failed = -1,   // a well-formed skin that could not be put on: nothing changed
};

// Reads the skin, copying what it needs, and replaces the skin applied before.
AttachOutcome AttachSkin(const void* data, std::size_t size);

// Takes the current skin off: its style provider leaves the screen and its
// images leave the process's resources. Safe to call when none is on.
void RemoveSkin();

}  // namespace kit
