/*
 * Lists the player's files from a folder once and answers every later question from that list.
 * Load keeps the regular files for which PlayerFileContentType gives a type; lookups by name and
 * the lists of names then read the stored entries without touching the disk. InstalledFlashBundle
 * holds one list for the whole process, so a file added while the program runs is not seen.
 */
#include "runtime/linux/flash_bundle.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "core/player_requests.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FlashBundle FlashBundle::Load(const std::string& folder) {
  FlashBundle bundle;
  bundle.folder_ = folder;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return bundle;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    std::string type = PlayerFileContentType(name);
    if (type.empty() || !IsRegularFile(folder + "/" + name)) continue;
    bundle.files_.push_back({name, std::move(type)});
  }
  // readdir promises no order; sorting keeps the lists of names the same from run to run.
  std::sort(bundle.files_.begin(), bundle.files_.end(),
            [](const FlashBundleFile& a, const FlashBundleFile& b) { return a.name < b.name; });
  return bundle;
}

bool FlashBundle::Usable() const { return Find(kPlayerScript) != nullptr; }

// The pointer leads into files_, so it is good only while this bundle lives and is not assigned
// to.
const FlashBundleFile* FlashBundle::Find(std::string_view name) const {
  for (const FlashBundleFile& file : files_) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

std::string FlashBundle::PathOf(const FlashBundleFile& file) const { return PathOf(file.name); }

// Joins without checking that the name is listed; the caller must pass one that is.
std::string FlashBundle::PathOf(std::string_view name) const { return folder_ + "/" + std::string(name); }

std::vector<std::string> FlashBundle::Names() const {
  std::vector<std::string> names;
  for (const FlashBundleFile& file : files_) names.push_back(file.name);
  return names;
}

std::vector<std::string> FlashBundle::ChunkNames() const {
  std::vector<std::string> names;
  for (const FlashBundleFile& file : files_) {
    // The entry script is left out, and so is any file that is not a script: names "a.js" and
    // "b.wasm" give only "a.js".
    if (file.name != kPlayerScript && file.name.ends_with(".js")) names.push_back(file.name);
  }
  return names;
}

const FlashBundle& InstalledFlashBundle() {
#ifdef QZ_WITH_FLASH_PLAYER
  static const FlashBundle bundle = FlashBundle::Load(ExecutableDirectory() + "/ruffle");
#else
  // Built without the player: pages are left as they are, and a folder of
  // that name found beside the program is not taken for one.
  static const FlashBundle bundle;
#endif
  return bundle;
}

}  // namespace rt
