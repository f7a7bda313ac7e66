// The kit reads picture and sound bytes through a file source; these serve it
// from the pack-file lookup, so pictures and sounds are found where every
// other data file is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file, decoded, in `bytes`; false when no candidate holds it
// within maxBytes.
bool LoadThroughPacks(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes);
// Where the name is found (the kit's texture cache key); "" when nowhere.
std::string ResolveThroughPacks(const std::string& name);
// Points the kit's file source at the two functions above.
void UsePackFilesForKit();
