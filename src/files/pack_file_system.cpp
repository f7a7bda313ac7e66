// The pack-file system: sixteen slots of a loose-file folder and a pack file,
// the shared lookup order, whole-file loads and streaming handles.
#include "files/pack_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "files/disk_path.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "pack records are read straight into memory");

namespace {

struct PackSlot {
  std::string root;      // '\' separators and a trailing '\'; empty when unregistered
  std::string packPath;  // '\' separators
  int packHandle = -1;   // kept open from registration to Finalize
  std::unique_ptr<PackEntry[]> directory;
  uint32_t entryCount = 0;
  uint64_t packSize = 0;  // the pack file's size when it was registered
  std::string problem;    // why the named pack is not open; empty when it is

  void ClosePack() {
    if (packHandle >= 0) ::close(packHandle);
    packHandle = -1;
    directory.reset();
    entryCount = 0;
    packSize = 0;
    problem.clear();
  }
};

// The module lock and the slots. The lock is recursive because the lookups
// call each other (Load uses LoadFromPack, Open uses OpenPackEntry).
std::recursive_mutex& ModuleLock() {
  static std::recursive_mutex lock;
  return lock;
}

PackSlot* Slots() {
  static PackSlot slots[kPackSlotCount];
  return slots;
}

// Reads exactly count bytes at offset; false on an error or an early end.
bool ReadAt(int fd, void* buffer, size_t count, uint64_t offset) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = ::pread(fd, p, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

// The normalised form of a name, or false when it is too long for a path.
bool NormalizedName(const char* name, std::string* out) {
  size_t length = std::strlen(name);
  if (length + 1 > kPackPathMax) return false;
  out->assign(length, '\0');
  NormalizePackName(&(*out)[0], name);
  return true;
}

// root + name, or false when the result would not fit a path.
bool LoosePath(const PackSlot& slot, const char* name, std::string* out) {
  size_t length = slot.root.size() + std::strlen(name);
  if (length + 1 > kPackPathMax) return false;
  *out = slot.root + name;
  return true;
}

// The loose-file path to try in a slot. An unregistered slot's path is the
// bare name; once that has missed in a lookup, trying it again in later slots
// (or at the end) cannot hit, so it is skipped. *bareMissed is set for the
// caller's next call on the assumption that this candidate misses.
bool LooseCandidate(const PackSlot& slot, const char* name, bool* bareMissed, std::string* out) {
  if (slot.root.empty()) {
    if (*bareMissed) return false;
    *bareMissed = true;
  }
  return LoosePath(slot, name, out);
}

// The entry of a name in a slot's pack, only when its data lies inside the
// pack file.
bool FindEntry(const PackSlot& slot, const char* name, uint32_t* offset, uint32_t* size) {
  if (slot.packHandle < 0 || name == nullptr) return false;
  size_t length = std::strlen(name);
  if (length + 1 > kPackPathMax) return false;
  char normalized[kPackPathMax] = {};
  NormalizePackName(normalized, name);
  uint32_t o = 0, s = 0;
  if (!PackDirectory::Find(slot.directory.get(), slot.entryCount, normalized, &o, &s, nullptr)) {
    return false;
  }
  if (uint64_t(o) + s > slot.packSize) return false;
  *offset = o;
  *size = s;
  return true;
}

// Decodes a buffer read whole, unless its decoded size is over the bound.
bool DecodeAtMost(uint8_t** buffer, uint32_t* size, uint32_t maxBytes) {
  const int32_t decoded = Lzss::GetDecodedSize(*buffer, *size);
  if (decoded < 0 || uint32_t(decoded) <= maxBytes) {
    return PackFileSystem::DecodeIfCompressed(buffer, size);
  }
  delete[] *buffer;
  *buffer = nullptr;
  *size = 0;
  return false;
}

// A whole loose file, decoded. The file must open, hold at most maxBytes, be
// read whole and decode; with no buffer wanted, opening is enough.
bool LoadDiskFile(const std::string& path, uint32_t maxBytes, uint8_t** buffer, uint32_t* size) {
  int fd = files::OpenGameFile(path, true);
  if (fd < 0) return false;
  if (buffer == nullptr) {
    ::close(fd);
    return true;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && uint64_t(st.st_size) <= maxBytes;
  uint8_t* data = nullptr;
  uint32_t length = ok ? uint32_t(st.st_size) : 0;
  if (ok) data = new (std::nothrow) uint8_t[length ? length : 1];
  ok = data != nullptr && ReadAt(fd, data, length, 0);
  ::close(fd);
  if (!ok) {
    delete[] data;
    return false;
  }
  if (!DecodeAtMost(&data, &length, maxBytes)) return false;
  *buffer = data;
  if (size) *size = length;
  return true;
}

// One slot's pack entry, decoded, when it holds at most maxBytes.
bool LoadPackEntry(const PackSlot& slot, const char* name, uint32_t maxBytes, uint8_t** buffer,
                   uint32_t* size) {
  uint32_t offset = 0, stored = 0;
  if (!FindEntry(slot, name, &offset, &stored)) return false;
  if (buffer == nullptr) return true;
  if (stored > maxBytes) return false;
  uint8_t* data = new (std::nothrow) uint8_t[stored ? stored : 1];
  if (data == nullptr || !ReadAt(slot.packHandle, data, stored, offset)) {
    delete[] data;
    return false;
  }
  uint32_t length = stored;
  if (!DecodeAtMost(&data, &length, maxBytes)) return false;
  *buffer = data;
  if (size) *size = length;
  return true;
}

// The one lookup order of whole-file loads (see Load).
bool LoadInOrder(const char* name, uint32_t maxBytes, uint8_t** buffer, uint32_t* size) {
  if (name == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  bool bareMissed = false;
  for (uint32_t i = 0; i < kPackSlotCount; ++i) {
    std::string path;
    // A loose file that fails to decode is no hit: the same slot's pack is next.
    if (LooseCandidate(Slots()[i], name, &bareMissed, &path) &&
        LoadDiskFile(path, maxBytes, buffer, size)) {
      return true;
    }
    if (LoadPackEntry(Slots()[i], name, maxBytes, buffer, size)) return true;
  }
  if (bareMissed || std::strlen(name) + 1 > kPackPathMax) return false;
  return LoadDiskFile(name, maxBytes, buffer, size);
}

std::string WithBackslashes(const char* text) {
  std::string out(std::strlen(text), '\0');
  ReplaceSeparator(&out[0], text, '\\', '/');
  return out;
}

PackFileHandle* MakeHandle(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  PackFileHandle* handle = new (std::nothrow) PackFileHandle;
  if (handle == nullptr) {
    ::close(fd);
    return nullptr;
  }
  handle->handle = fd;
  handle->lastAccess = st.st_atim;
  handle->lastWrite = st.st_mtim;
  handle->path = path;
  return handle;
}

}  // namespace

bool PackFileSystem::Initialize() {
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  for (uint32_t i = 0; i < kPackSlotCount; ++i) {
    Slots()[i].ClosePack();
    Slots()[i].root.clear();
    Slots()[i].packPath.clear();
  }
  return true;
}

void PackFileSystem::Finalize() {
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  for (uint32_t i = 0; i < kPackSlotCount; ++i) Slots()[i].ClosePack();
}

void PackFileSystem::RegisterPack(uint32_t slotIndex, const char* root, const char* pack) {
  if (slotIndex >= kPackSlotCount) return;
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  PackSlot& slot = Slots()[slotIndex];
  slot.root = WithBackslashes(root ? root : "");
  if (!slot.root.empty() && slot.root.back() != '\\') slot.root += '\\';
  slot.packPath = WithBackslashes(pack ? pack : "");
  slot.ClosePack();

  if (pack == nullptr || pack[0] == 0) return;
  int fd = files::OpenGameFile(pack, true);
  if (fd < 0) {
    slot.problem = errno == ENOENT || errno == ENOTDIR ? "not found"
                   : errno == EINVAL                   ? "not a regular file"
                                                       : std::strerror(errno);
    return;
  }
  // The directory must be read whole from a file that holds it; anything
  // else leaves the slot with loose files only.
  struct stat st;
  PackHeader header{};
  const char* problem = nullptr;
  if (::fstat(fd, &st) != 0 || !ReadAt(fd, &header, sizeof header, 0)) {
    problem = "too short for a pack file";
  } else if (header.magic != kPackMagic) {
    problem = "not a pack file";
  } else if (header.count > kPackMaxEntries) {
    problem = "its directory claims more entries than any data set has";
  } else if (sizeof(PackHeader) + uint64_t(header.count) * sizeof(PackEntry) >
             uint64_t(st.st_size)) {
    problem = "cut short (its directory runs past the end)";
  }
  std::unique_ptr<PackEntry[]> directory;
  if (problem == nullptr) {
    directory.reset(new (std::nothrow) PackEntry[header.count ? header.count : 1]);
    if (!directory ||
        !ReadAt(fd, directory.get(), size_t(header.count) * sizeof(PackEntry), sizeof(PackHeader))) {
      problem = "its directory cannot be read";
    }
  }
  if (problem != nullptr) {
    slot.problem = problem;
    ::close(fd);
    return;
  }
  slot.packHandle = fd;
  slot.directory = std::move(directory);
  slot.entryCount = header.count;
  slot.packSize = uint64_t(st.st_size);
}

std::string PackFileSystem::PackProblem(uint32_t slotIndex) {
  if (slotIndex >= kPackSlotCount) return std::string();
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  return Slots()[slotIndex].problem;
}

bool PackFileSystem::Load(const char* name, uint8_t** buffer, uint32_t* size) {
  return LoadInOrder(name, kPackLoadMaxBytes, buffer, size);
}

bool PackFileSystem::LoadAtMost(const char* name, uint32_t maxBytes, uint8_t** buffer,
                                uint32_t* size) {
  return LoadInOrder(name, maxBytes < kPackLoadMaxBytes ? maxBytes : kPackLoadMaxBytes, buffer,
                     size);
}

bool PackFileSystem::LoadFromPack(const char* name, uint32_t slotIndex, uint8_t** buffer,
                                  uint32_t* size) {
  if (slotIndex >= kPackSlotCount) return false;
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  return LoadPackEntry(Slots()[slotIndex], name, kPackLoadMaxBytes, buffer, size);
}

bool PackFileSystem::ResolvePath(char* out, const char* name) {
  if (out == nullptr || name == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  auto found = [&](const std::string& path) {
    std::memcpy(out, path.c_str(), path.size() + 1);  // fits: checked when built
    return true;
  };
  bool bareMissed = false;
  for (uint32_t i = 0; i < kPackSlotCount; ++i) {
    std::string path;
    if (LooseCandidate(Slots()[i], name, &bareMissed, &path) &&
        LoadDiskFile(path, kPackLoadMaxBytes, nullptr, nullptr)) {
      return found(path);
    }
    uint32_t offset = 0, stored = 0;
    if (FindEntry(Slots()[i], name, &offset, &stored)) return found(name);
  }
  if (bareMissed || std::strlen(name) + 1 > kPackPathMax) return false;
  if (LoadDiskFile(name, kPackLoadMaxBytes, nullptr, nullptr)) return found(name);
  return false;
}

PackFileHandle* PackFileSystem::Open(const char* name, bool readOnly) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  bool bareMissed = false;
  for (uint32_t i = 0; i < kPackSlotCount; ++i) {
    std::string path;
    if (LooseCandidate(Slots()[i], name, &bareMissed, &path)) {
      if (PackFileHandle* handle = OpenDiskFile(path.c_str(), readOnly)) return handle;
    }
    if (PackFileHandle* handle = OpenPackEntry(name, i, readOnly)) return handle;
  }
  return bareMissed ? nullptr : OpenDiskFile(name, readOnly);
}

PackFileHandle* PackFileSystem::OpenDiskFile(const char* path, bool readOnly) {
  if (path == nullptr) return nullptr;
  std::string normalized;
  if (!NormalizedName(path, &normalized)) return nullptr;
  int fd = files::OpenGameFile(normalized, readOnly);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) > 0xFFFFFFFFu) {
    ::close(fd);
    return nullptr;
  }
  PackFileHandle* handle = MakeHandle(fd, normalized);
  if (handle == nullptr) return nullptr;
  handle->inPack = 0;
  handle->base = 0;
  handle->size = uint32_t(st.st_size);
  handle->position = 0;
  return handle;
}

PackFileHandle* PackFileSystem::OpenPackEntry(const char* name, uint32_t slotIndex,
                                              bool readOnly) {
  if (name == nullptr || slotIndex >= kPackSlotCount) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(ModuleLock());
  const PackSlot& slot = Slots()[slotIndex];
  uint32_t offset = 0, stored = 0;
  if (!FindEntry(slot, name, &offset, &stored)) return nullptr;
  int fd = files::OpenGameFile(slot.packPath, readOnly);
  if (fd < 0) return nullptr;
  // The pack is opened anew: make sure it still holds the entry's data.
  struct stat st;
  if (::fstat(fd, &st) != 0 || uint64_t(offset) + stored > uint64_t(st.st_size)) {
    ::close(fd);
    return nullptr;
  }
  PackFileHandle* handle = MakeHandle(fd, slot.packPath);
  if (handle == nullptr) return nullptr;
  handle->inPack = 1;
  handle->base = offset;
  handle->size = stored;
  handle->position = offset;
  return handle;
}

uint32_t PackFileSystem::Read(PackFileHandle* handle, uint32_t count, void* buffer) {
  if (handle == nullptr || handle->handle < 0 || buffer == nullptr) return 0;
  uint64_t end = uint64_t(handle->base) + handle->size;
  if (handle->position >= end) return 0;
  uint64_t left = end - handle->position;
  if (count > left) count = uint32_t(left);
  // Report what actually arrived: a read error or a file cut short since it
  // was opened gives fewer bytes, never a buffer claimed full.
  uint8_t* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(handle->handle, p + done, count - done, off_t(handle->position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += uint32_t(n);
  }
  handle->position += done;
  return done;
}

bool PackFileSystem::Seek(PackFileHandle* handle, uint32_t offset, uint32_t origin) {
  if (handle == nullptr || handle->handle < 0) return false;
  uint32_t current = uint32_t(handle->position);
  uint32_t target;
  switch (origin) {
    case 0: target = current + offset; break;
    case 1: target = handle->base + offset; break;
    case 2: target = handle->base + handle->size + offset; break;
    default: target = current; break;
  }
  if (target < handle->base || uint64_t(target) > uint64_t(handle->base) + handle->size) {
    return false;
  }
  handle->position = target;
  return true;
}

uint32_t PackFileSystem::GetSize(PackFileHandle* handle) { return handle ? handle->size : 0; }

void PackFileSystem::Close(PackFileHandle* handle) {
  if (handle == nullptr) return;
  if (handle->handle >= 0) {
    // Put back the times the file had when it was opened (best effort: only
    // the owner may set them).
    struct stat st;
    if (::fstat(handle->handle, &st) == 0 &&
        (st.st_atim.tv_sec != handle->lastAccess.tv_sec ||
         st.st_atim.tv_nsec != handle->lastAccess.tv_nsec ||
         st.st_mtim.tv_sec != handle->lastWrite.tv_sec ||
         st.st_mtim.tv_nsec != handle->lastWrite.tv_nsec)) {
      const struct timespec times[2] = {handle->lastAccess, handle->lastWrite};
      ::futimens(handle->handle, times);
    }
    ::close(handle->handle);
  }
  delete handle;
}
