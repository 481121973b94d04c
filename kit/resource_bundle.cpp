#include "kit/resource_bundle.h"

#include <algorithm>

namespace kit {
namespace {

// Layout, little-endian throughout:
//   header   "GVariant" signature, version 0, options 0, root pointer (start, end)
//   root     bloom word count 0, bucket count, buckets, hash items (24 bytes each)
//   keys     the full paths, back to back
//   values   one GVariant of type "v" holding "(uuay)" per file, 8-aligned
// Every item names its full path and has no parent, so a lookup needs no
// directory items.
constexpr std::uint32_t kSignature0 = 0x72615647;  // "GVar"
constexpr std::uint32_t kSignature1 = 0x746E6169;  // "iant"
constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kItemSize = 24;

std::uint32_t PathHash(const std::string& path) {
  std::uint32_t hash = 5381;
  for (char c : path) hash = hash * 33 + static_cast<std::uint32_t>(static_cast<signed char>(c));
  return hash;
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A variant holding (size, flags, bytes); the bytes carry one trailing zero,
// which GLib leaves out of the size it reports.
std::vector<std::uint8_t> FileVariant(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> value;
  AppendU32(value, static_cast<std::uint32_t>(data.size()));
  AppendU32(value, 0);
  value.insert(value.end(), data.begin(), data.end());
  value.push_back(0);
  value.push_back(0);  // separates the child from its type
  const std::string type = "(uuay)";
  value.insert(value.end(), type.begin(), type.end());
  return value;
}

struct Entry {
  const BundleFile* file;
  std::uint32_t hash;
  std::uint32_t bucket;
};

}  // namespace

std::vector<std::uint8_t> BuildResourceBundle(const std::vector<BundleFile>& files) {
  const auto bucket_count = static_cast<std::uint32_t>(std::max<std::size_t>(files.size(), 1));
  std::vector<Entry> entries;
  for (const auto& file : files) {
    const std::uint32_t hash = PathHash(file.path);
    entries.push_back({&file, hash, hash % bucket_count});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.bucket < b.bucket; });

  const std::size_t root_start = kHeaderSize;
  const std::size_t items_start = root_start + 8 + 4 * bucket_count;
  const std::size_t root_end = items_start + kItemSize * entries.size();
  std::vector<std::uint8_t> out(root_end, 0);
  PutU32(out, 0, kSignature0), PutU32(out, 4, kSignature1);
  PutU32(out, 16, static_cast<std::uint32_t>(root_start)), PutU32(out, 20, static_cast<std::uint32_t>(root_end));
  PutU32(out, root_start + 4, bucket_count);
  for (std::uint32_t bucket = 0, item = 0; bucket < bucket_count; ++bucket) {
    while (item < entries.size() && entries[item].bucket < bucket) ++item;
    PutU32(out, root_start + 8 + 4 * bucket, item);
  }

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = items_start + kItemSize * i;
    const std::string& path = entries[i].file->path;
    PutU32(out, at, entries[i].hash);
    PutU32(out, at + 4, kNoParent);
    PutU32(out, at + 8, static_cast<std::uint32_t>(out.size()));
    out[at + 12] = static_cast<std::uint8_t>(path.size()), out[at + 13] = static_cast<std::uint8_t>(path.size() >> 8);
    out[at + 14] = 'v';
    out.insert(out.end(), path.begin(), path.end());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out.resize((out.size() + 7) & ~std::size_t{7}, 0);
    const std::vector<std::uint8_t> value = FileVariant(entries[i].file->data);
    const std::size_t at = items_start + kItemSize * i;
    PutU32(out, at + 16, static_cast<std::uint32_t>(out.size()));
    PutU32(out, at + 20, static_cast<std::uint32_t>(out.size() + value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

}  // namespace kit
