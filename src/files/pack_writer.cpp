// Pack file writer: see pack_writer.h.
#include "files/pack_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/lzss_encoder.h"
#include "files/pack_file_system.h"

namespace files {

// The CRC covers exactly name.size() bytes of the normalized buffer, the same length as the input
// name.
uint32_t PackNameHash(const std::string& name) {
  std::string normalized(name.size(), '\0');
  NormalizePackName(&normalized[0], name.c_str());
  return PackCrc32(normalized.data(), normalized.size());
}

bool BuildPack(const std::vector<PackSource>& sources, std::vector<uint8_t>* pack,
               std::string* error) {
  struct Item {
    uint32_t hash;
    const PackSource* source;
  };
  std::vector<Item> items;
  items.reserve(sources.size());
  for (const PackSource& s : sources) items.push_back({PackNameHash(s.name), &s});
  // Sorting by hash brings equal hashes next to each other, so the loop below finds clashes by
  // comparing only neighbours. Ties are ordered by name, so the same sources always give the same
  // directory order.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.source->name < b.source->name;
  });
  for (size_t i = 1; i < items.size(); ++i) {
    // Two sources with the same name also hash alike, so a duplicated name fails here too.
    if (items[i].hash == items[i - 1].hash) {
      if (error) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", items[i].hash);
        *error = "\"" + items[i - 1].source->name + "\" and \"" + items[i].source->name +
                 "\" have the same hash " + hex;
      }
      return false;
    }
  }

  // The header and one PackEntry per item come first, zero-filled. Each entry's contents are
  // appended after them in directory order.
  const uint64_t directoryEnd = sizeof(PackHeader) + uint64_t(items.size()) * sizeof(PackEntry);
  std::vector<uint8_t> out(size_t(directoryEnd), 0);
  PackHeader header{kPackMagic, uint32_t(items.size())};
  std::memcpy(out.data(), &header, sizeof header);
  for (size_t i = 0; i < items.size(); ++i) {
    const PackSource& s = *items[i].source;
    const std::vector<uint8_t>* stored = &s.data;
    std::vector<uint8_t> packed;
    // Unless the entry is raw, contents starting with "LZSS" keep the encoder's output even when
    // it is not smaller. An empty encoder result always falls back to the original bytes.
    bool looksCompressed = s.data.size() >= 4 && std::memcmp(s.data.data(), "LZSS", 4) == 0;
    if (!s.raw) {
      packed = LzssEncode(s.data.data(), s.data.size());
      if (!packed.empty() && (packed.size() < s.data.size() || looksCompressed)) stored = &packed;
    }
    // This is checked before appending, so every offset and size written below fits in 32 bits.
    // For example, 0xFFFFFF00 bytes so far plus 0x200 more fails.
    if (out.size() + stored->size() > 0xFFFFFFFFull) {
      if (error) *error = "the pack would be larger than 4 GiB";
      return false;
    }
    PackEntry entry{};
    // A name is copied only if it is shorter than the field, so the zero-initialised entry leaves
    // its NUL. A longer name leaves the field all zero.
    if (s.name.size() < sizeof entry.name) std::memcpy(entry.name, s.name.data(), s.name.size());
    entry.hash = items[i].hash;
    // The uncompressed size is kept here, beside the stored size.
    entry.reserved = uint32_t(s.data.size());
    entry.offset = uint32_t(out.size());
    entry.size = uint32_t(stored->size());
    std::memcpy(out.data() + sizeof(PackHeader) + i * sizeof(PackEntry), &entry, sizeof entry);
    out.insert(out.end(), stored->begin(), stored->end());
  }
  *pack = std::move(out);
  return true;
}

}  // namespace files
