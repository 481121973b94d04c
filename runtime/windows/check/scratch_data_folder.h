#pragma once
// The engine's data folder for one run of the check: a new folder under the
// system's temporary folder, never the player's, removed at the end.
#include <string>

namespace check {

class ScratchDataFolder {
 public:
  ScratchDataFolder();  // Path() is empty if no folder could be made
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  // Removes the folder and everything in it; the engine's processes let go
  // of their files a little after it is closed, so this tries for a while.
  // False if the folder is still there.
  bool Remove();

 private:
  std::wstring path_;
};

}  // namespace check
