#pragma once
// The bundled Flash player: its runtime files, listed once from a folder
// beside the executable. Pages ask for a file by name, and only names from
// that list are ever opened, so nothing a page sends reaches the disk as a path.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/flash_script_text.h"

namespace rt {

struct FlashBundleFile {
  std::string name;
  std::string content_type;
};

class FlashBundle {
 public:
  static constexpr std::string_view kPlayerScript = kFlashPlayerScript;

  // The servable files of `folder`; an absent or unreadable folder gives an
  // empty bundle.
  static FlashBundle Load(const std::string& folder);

  // Whether the player can start: its entry script is there.
  bool Usable() const;

  // The file of exactly this name, or null.
  const FlashBundleFile* Find(std::string_view name) const;

  std::string PathOf(const FlashBundleFile& file) const;
  std::string PathOf(std::string_view name) const;

  // The names of all its servable files, sorted.
  std::vector<std::string> Names() const;

  // The scripts the player loads on demand, by name, sorted.
  std::vector<std::string> ChunkNames() const;

 private:
  std::string folder_;
  std::vector<FlashBundleFile> files_;
};

// The bundle in the "ruffle" folder beside the executable, listed at the
// first call; always empty in a program built without the player.
const FlashBundle& InstalledFlashBundle();

}  // namespace rt
