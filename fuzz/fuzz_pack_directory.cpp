// Fuzzes pack registration and lookups: the input is written out as a pack
// file and registered, then looked up by fixed names and by the names its
// own entries keep, through whole loads and streaming reads (the first kept
// name also through the whole lookup order).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_file_system.h"

namespace {

std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

// One slot's pack: whole load and streaming reads with seeks.
void LookUpInPack(const char* name) {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  if (PackFileSystem::LoadFromPack(name, 0, &buffer, &size)) {
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < size; i += 512) sink = sink + buffer[i];
    delete[] buffer;
  }
  if (PackFileHandle* h = PackFileSystem::OpenPackEntry(name, 0, true)) {
    uint8_t chunk[256];
    PackFileSystem::Read(h, sizeof chunk, chunk);
    PackFileSystem::Seek(h, 0xFFFFFFF0u, 2);
    PackFileSystem::Read(h, sizeof chunk, chunk);
    PackFileSystem::Seek(h, 3, 1);
    PackFileSystem::Read(h, sizeof chunk, chunk);
    PackFileSystem::Close(h);
  }
}

// The whole lookup order (loose files, the pack, the bare name).
void LookUpEverywhere(const char* name) {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  if (PackFileSystem::Load(name, &buffer, &size)) delete[] buffer;
  char resolved[kPackPathMax];
  PackFileSystem::ResolvePath(resolved, name);
  PackFileSystem::Close(PackFileSystem::Open(name, true));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A folder of its own, in memory where there is one, as the program folder.
  char pattern[] = "/dev/shm/q_fuzz_pack_XXXXXX";
  char fallback[] = "/tmp/q_fuzz_pack_XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (folder == nullptr) folder = ::mkdtemp(fallback);
  if (folder == nullptr || ::chdir(folder) != 0) std::abort();
  ScratchFolder() = folder;
  std::atexit([] {
    ::unlink((ScratchFolder() + "/data.bin").c_str());
    ::rmdir(ScratchFolder().c_str());
  });
  PackFileSystem::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen("data.bin", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  PackFileSystem::RegisterPack(0, "fz", "data.bin");

  static const char* const fixed[] = {"img/x.png", "", "\x81"};
  for (const char* name : fixed) LookUpInPack(name);

  // The names the entries keep in their free bytes, where the file holds them.
  PackHeader header{};
  if (size >= sizeof header) std::memcpy(&header, data, sizeof header);
  for (uint32_t i = 0; i < header.count && i < 4; ++i) {
    size_t at = sizeof header + size_t(i) * sizeof(PackEntry);
    if (at + sizeof(PackEntry) > size) break;
    char name[65] = {};
    std::memcpy(name, data + at, 64);
    LookUpInPack(name);
    if (i == 0) LookUpEverywhere(name);
  }

  // The directory search on the input's own records.
  if (size >= sizeof header + sizeof(PackEntry)) {
    uint32_t count = uint32_t((size - sizeof header) / sizeof(PackEntry));
    std::vector<PackEntry> directory(count);
    std::memcpy(directory.data(), data + sizeof header, count * sizeof(PackEntry));
    char name[65] = {};
    std::memcpy(name, data + sizeof header, 64);
    uint32_t offset, stored, reserved;
    PackDirectory::Find(directory.data(), count, name, &offset, &stored, &reserved);
  }
  PackFileSystem::Finalize();
  return 0;
}
