// libFuzzer target for the skin reader. Each input is read twice: as it is,
// and with its size and checksum fields made right, so that the fuzzer also
// reaches past the header into the section table and the records. A skin the
// reader accepts goes on through the style sheet and the resource bundle.
#include <cstdint>
#include <vector>

#include "kit/crc32.h"
#include "kit/resource_bundle.h"
#include "kit/skin_css.h"
#include "kit/skin_reader.h"

namespace {

void Exercise(const std::uint8_t* data, std::size_t size) {
  const kit::ReadResult read = kit::ReadSkin(data, size);
  if (!read.ok()) {
    if (!(read.skin == kit::Skin{})) __builtin_trap();  // a rejection leaves nothing behind
    return;
  }
  const std::string css = kit::BuildSkinCss(read.skin, "resource:///f/");
  std::vector<kit::BundleFile> files;
  for (const auto& [name, image] : read.skin.images) files.push_back({"/f/" + name + ".png", image.png});
  kit::BuildResourceBundle(files);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(data, size);
  if (size >= 32) {
    std::vector<std::uint8_t> sealed(data, data + size);
    for (int i = 0; i < 4; ++i) sealed[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    const std::uint32_t crc = kit::Crc32(sealed.data() + 32, size - 32);
    for (int i = 0; i < 4; ++i) sealed[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    Exercise(sealed.data(), sealed.size());
  }
  return 0;
}
