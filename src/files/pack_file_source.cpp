/*
 * Serves the kit's file source from the pack-file lookup, copying each decoded buffer into the
 * caller's vector and returning the resolved path.
 */
#include "files/pack_file_source.h"

#include "files/pack_file_system.h"
#include "kit/file_source.h"

bool LoadThroughPacks(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  // Clamping before narrowing keeps a 64-bit maxBytes above 4 GiB from wrapping to a small bound.
  const uint32_t bound = maxBytes < kPackLoadMaxBytes ? uint32_t(maxBytes) : kPackLoadMaxBytes;
  if (!PackFileSystem::LoadAtMost(name.c_str(), bound, &buffer, &size) || buffer == nullptr) {
    return false;
  }
  bytes.assign(buffer, buffer + size);
  // LoadAtMost allocates with new[].
  delete[] buffer;
  return true;
}

std::string ResolveThroughPacks(const std::string& name) {
  char out[kPackPathMax] = {};
  if (!PackFileSystem::ResolvePath(out, name.c_str())) return std::string();
  return std::string(out);
}

void UsePackFilesForKit() { kit::SetFileSource(LoadThroughPacks, ResolveThroughPacks); }
