// Pack-file lookups (being filled in).
#include "files/pack_file_system.h"

bool PackFileSystem::Initialize() { return true; }
void PackFileSystem::Finalize() {}
void PackFileSystem::RegisterPack(uint32_t, const char*, const char*) {}
bool PackFileSystem::Load(const char*, uint8_t**, uint32_t*) { return false; }
bool PackFileSystem::LoadFromPack(const char*, uint32_t, uint8_t**, uint32_t*) { return false; }
bool PackFileSystem::ResolvePath(char*, const char*) { return false; }
PackFileHandle* PackFileSystem::Open(const char*, bool) { return nullptr; }
PackFileHandle* PackFileSystem::OpenDiskFile(const char*, bool) { return nullptr; }
PackFileHandle* PackFileSystem::OpenPackEntry(const char*, uint32_t, bool) { return nullptr; }
uint32_t PackFileSystem::Read(PackFileHandle*, uint32_t, void*) { return 0; }
bool PackFileSystem::Seek(PackFileHandle*, uint32_t, uint32_t) { return false; }
uint32_t PackFileSystem::GetSize(PackFileHandle* h) { return h ? h->size : 0; }
void PackFileSystem::Close(PackFileHandle* h) { delete h; }
bool PackFileSystem::DecodeIfCompressed(uint8_t**, uint32_t*) { return true; }
bool PackDirectory::Find(const PackEntry*, uint32_t, const char*, uint32_t*, uint32_t*, uint32_t*) { return false; }
int32_t Lzss::GetDecodedSize(const void*, size_t) { return -1; }
bool Lzss::Decode(const void*, size_t, void*, size_t) { return false; }
uint32_t PackCrc32(const void*, size_t) { return 0; }
void NormalizePackName(char*, const char*) {}
void ReplaceSeparator(char*, const char*, char, char) {}
