#pragma once
// Builds, in memory, the bundle that GLib's g_resource_new_from_data reads
// (its GVDB hash-file layout), so the skin's images can be served under
// resource:// addresses without touching the disk. Pure C++; the kit hands
// the result to GLib, which keeps its own copy.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct BundleFile {
  std::string path;  // absolute resource path, "/a/b.png"
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> BuildResourceBundle(const std::vector<BundleFile>& files);

}  // namespace kit
