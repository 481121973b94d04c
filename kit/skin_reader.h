#pragma once
// Reads a skin in the .SHE format (kit/FORMAT.md). Pure C++, no toolkit: it
// only ever reads inside the block it is given, copies what it keeps, and
// answers a malformed block with an error and an empty skin.
#include <cstddef>
#include <cstdint>

#include "kit/skin_model.h"

namespace kit {

enum class ReadError {
  None,
  NoData,              // null pointer or zero length
  TooShort,            // shorter than the header
  BadMagic,            // does not begin with ".SHE"
  UnsupportedVersion,  // not generation 0, revision 3
  BadHeader,           // header size, flags or reserved bytes wrong
  SizeMismatch,        // the recorded total is not the block's length
  TooLarge,            // past the size limit
  BadChecksum,         // CRC-32 of the body does not match
  BadSectionTable,     // section count of 0 or past the limit, table past the end
  SectionOutOfBounds,  // a section reaches past the end
  SectionMisplaced,    // not where the layout puts it, or non-zero padding
  DuplicateSection,    // a tag twice
  MissingPalette,      // no palette section
  BadRecord,           // a record cut short, or records not filling their section
  BadKey,              // a name outside [a-z0-9._-] or of a bad length
  DuplicateKey,        // a name twice in one section
  BadValue,            // a font, number or text out of range
  BadImage,            // not a PNG, or of absurd dimensions
};

const char* Describe(ReadError error);

struct ReadResult {
  ReadError error = ReadError::None;
  Skin skin;  // empty unless error is None
  bool ok() const { return error == ReadError::None; }
};

ReadResult ReadSkin(const void* data, std::size_t size);

}  // namespace kit
