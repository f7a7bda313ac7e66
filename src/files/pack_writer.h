// Writing pack files (for the pack tool, data-set builds and tests): the
// layout PackFileSystem reads, with the directory sorted by hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace files {

struct PackSource {
  std::string name;           // the game's name for the entry (Shift-JIS bytes)
  std::vector<uint8_t> data;  // the file's contents
  bool raw = false;           // keep as stored: read in place by streaming opens
};

// Builds a whole pack file. Each entry is LZSS-compressed when that makes it
// smaller, unless it is to stay raw; other contents that start with "LZSS"
// are always compressed (stored raw, a whole-file load would take them for a
// compressed entry). The name goes into the entry's free first 64 bytes when
// it fits with its NUL. Fails (with a message in *error) on two names of the
// same hash, which the game could not tell apart, or a pack beyond 4 GiB.
bool BuildPack(const std::vector<PackSource>& sources, std::vector<uint8_t>* pack,
               std::string* error);

// The hash under which the game looks a name up.
uint32_t PackNameHash(const std::string& name);

}  // namespace files
