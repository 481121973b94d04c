#pragma once
// Flash content in the engine's pages: the bundled player (the "ruffle"
// folder beside the executable) is served to every page from a host name of
// its own, and every page and frame gets the same page script as on Linux,
// which stands in for the plug-in and loads the player on demand. Without
// that folder pages load as they are.
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct FlashPlayerPages {
  std::wstring host;    // the name the player's folder is served under
  std::wstring folder;  // the folder itself, not in the long form (PlayerFilePath takes it)
  std::vector<std::wstring> scripts;  // run at the start of every document
};

// The player's pages, if the program carries the player.
std::optional<FlashPlayerPages> InstalledFlashPlayerPages();

}  // namespace rt
