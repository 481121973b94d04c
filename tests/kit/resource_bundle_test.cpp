/*
 * Hands bundles from kit::BuildResourceBundle to GLib itself, so the format is judged by the
 * library that reads it and not by a second parser here. A small wrapper owns the loaded GResource
 * and copies files out of it for comparison. The tests cover files that must be found, near misses
 * that must not, and the bundle without files.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "kit/resource_bundle.h"

namespace {

struct Resource {
  GResource* resource = nullptr;
  explicit Resource(const std::vector<std::uint8_t>& bundle) {
    // g_bytes_new copies, so the bundle may be a temporary, as it is in the tests. The resource
    // holds its own reference, which is why this one is dropped at once.
    GBytes* bytes = g_bytes_new(bundle.data(), bundle.size());
    resource = g_resource_new_from_data(bytes, nullptr);
    g_bytes_unref(bytes);
  }
  ~Resource() {
    if (resource) g_resource_unref(resource);
  }
  // Needs a loaded resource, so the tests assert that it is not null first. A missing path gives
  // nullopt, an empty file an empty vector.
  std::optional<std::vector<std::uint8_t>> Lookup(const std::string& path) const {
    GBytes* data = g_resource_lookup_data(resource, path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (data == nullptr) return std::nullopt;
    gsize size = 0;
    const auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(data, &size));
    std::vector<std::uint8_t> out(p, p + size);
    g_bytes_unref(data);
    return out;
  }
};

// A pattern that wraps at 256: Bytes(3, 250) is 250, 1, 8.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
  return out;
}

TEST(ResourceBundle, GLibFindsEveryFileByItsPath) {
  std::vector<kit::BundleFile> files;
  // Sizes run from 0 to 507 bytes in steps of 13, so image-0 also covers an empty file.
  for (int i = 0; i < 40; ++i)
    files.push_back({"/org/test/skin-1/image-" + std::to_string(i) + ".png", Bytes(static_cast<std::size_t>(i * 13), 
                     static_cast<std::uint8_t>(i))});
  const Resource resource(kit::BuildResourceBundle(files));
  ASSERT_NE(resource.resource, nullptr);
  for (const auto& file : files) {
    const auto found = resource.Lookup(file.path);
    ASSERT_TRUE(found.has_value()) << file.path;
    EXPECT_EQ(*found, file.data) << file.path;
  }
}

TEST(ResourceBundle, FindsNothingElse) {
  const Resource resource(kit::BuildResourceBundle({{"/a/b.png", Bytes(10, 1)}}));
  ASSERT_NE(resource.resource, nullptr);
  // A sibling, a shortened name, the bare directory and a path without its leading part must all
  // miss.
  EXPECT_FALSE(resource.Lookup("/a/c.png").has_value());
  EXPECT_FALSE(resource.Lookup("/a/b.pn").has_value());
  EXPECT_FALSE(resource.Lookup("/a/").has_value());
  EXPECT_FALSE(resource.Lookup("b.png").has_value());
}

TEST(ResourceBundle, AnEmptyBundleIsValid) {
  const Resource resource(kit::BuildResourceBundle({}));
  ASSERT_NE(resource.resource, nullptr);
  EXPECT_FALSE(resource.Lookup("/a").has_value());
}

}  // namespace
