/*
 * Checks a skin number counted from 1, then unwraps that entry of the zero-based catalogue.
 */
#include "skin/skin_catalogue.h"

#include "core/byte_array.h"
#include "resources/resources.h"

std::span<const unsigned char> SkinPayload(int SkinNumber) {
  if (SkinNumber < 1 || SkinNumber > SkinCount) return {};
  return ByteArrayPayload(SkinCatalogue[SkinNumber - 1]);
}
