// The game's data files, found by name. Sixteen slots each pair a folder of
// loose files with an optional pack file; a lookup tries slot 0's folder, slot
// 0's pack, slot 1's folder, slot 1's pack, ... and last the bare name relative
// to the program folder (the current directory). The first hit wins.
//
// Whole-file loads (Load, LoadFromPack) decode "LZSS" contents; streaming opens
// (Open and its two branches) hand out the bytes as stored.
//
// Names use Shift-JIS bytes, '/' or '\' as the separator and any letter case:
// pack entries are found by the CRC-32 of the normalised name, and loose files
// are matched one path component at a time without regard to letter case, so
// a data tree made on Windows behaves the same here.
//
// Buffers: every buffer handed out by Load, LoadFromPack and
// DecodeIfCompressed is allocated with new uint8_t[] and the caller frees it
// with delete[].
//
// Every path built from a root and a name must fit kPackPathMax bytes with its
// terminating NUL; a longer name is simply not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

constexpr uint32_t kPackSlotCount = 16;
constexpr size_t kPackPathMax = 260;
// Whole-file loads refuse a file or entry larger than this, stored or
// decoded, before reading it: no data file of the game comes near it (the
// largest picture the kit takes, 8192 x 8192 uncompressed, is 256 MiB).
constexpr uint32_t kPackLoadMaxBytes = 257u << 20;
// The most entries a pack directory may claim (5 MiB of directory); the
// game's data set has a few hundred.
constexpr uint32_t kPackMaxEntries = 1u << 16;

// First 8 bytes of a pack file (little-endian).
struct PackHeader {
  uint32_t magic;  // "PACK" = 0x4B434150
  uint32_t count;  // number of directory entries
};
static_assert(sizeof(PackHeader) == 8, "pack header layout");

// One 80-byte directory record (little-endian); the directory is sorted by
// hash, ascending.
struct PackEntry {
  char name[64];      // not read by the game; the pack tool keeps the name here
  uint32_t hash;      // CRC-32 of the normalised entry name
  uint32_t reserved;  // not read by the game
  uint32_t offset;    // data offset from the start of the pack file
  uint32_t size;      // stored size (the compressed size for an LZSS entry)
};
static_assert(sizeof(PackEntry) == 80, "pack entry layout");

constexpr uint32_t kPackMagic = 0x4B434150;  // "PACK"

// Head of a compressed file or entry.
struct LzssHeader {
  uint8_t magic[4];       // "LZSS"
  uint32_t decodedSize;   // little-endian
};
static_assert(sizeof(LzssHeader) == 8, "LZSS header layout");

// One streaming open. Owned by the caller until PackFileSystem::Close.
struct PackFileHandle {
  int handle = -1;         // its own file descriptor (disk file or pack file)
  uint8_t inPack = 0;      // 1 for a pack entry, 0 for a disk file
  uint32_t base = 0;       // byte offset of the data in the file
  uint32_t size = 0;       // data size (the file's size or the entry's stored size)
  uint64_t position = 0;   // current byte offset in the file
  // The file's times when it was opened, written back on close so that
  // reading never changes them.
  std::timespec lastAccess{};
  std::timespec lastWrite{};
  std::string path;        // the disk path as opened, or the slot's pack path
};

class PackFileSystem {
 public:
  // Every slot gets no pack and no folder. Always true.
  static bool Initialize();
  // Closes every slot's pack and frees its directory.
  static void Finalize();

  // Sets a slot's loose-file folder and pack file. A pack that is missing,
  // is not a regular file, has another magic, claims more than
  // kPackMaxEntries or whose directory cannot be read whole leaves the slot
  // with loose files only; PackProblem then says why. Slots outside 0..15
  // are ignored.
  static void RegisterPack(uint32_t slot, const char* root, const char* pack);
  // Why the slot's pack could not be used, in a few words ("not found", "not
  // a pack file", ...); empty when it is open or the slot names no pack.
  static std::string PackProblem(uint32_t slot);

  // Whole file, LZSS decoded. With buffer == nullptr only tells whether the
  // file exists. On success *buffer (new[]) and *size are set.
  static bool Load(const char* name, uint8_t** buffer, uint32_t* size);
  // The same with a smaller bound than kPackLoadMaxBytes: a candidate that is
  // larger, stored or decoded, is no hit and is not read.
  static bool LoadAtMost(const char* name, uint32_t maxBytes, uint8_t** buffer, uint32_t* size);
  // The same from one slot's pack only.
  static bool LoadFromPack(const char* name, uint32_t slot, uint8_t** buffer, uint32_t* size);

  // Where the name would be found: the loose path (root + name), the name
  // itself for a pack entry or the bare file. out must hold kPackPathMax
  // bytes; it is left unchanged when nothing is found.
  static bool ResolvePath(char* out, const char* name);

  // Streaming open in the lookup order, no decoding. Null when not found.
  static PackFileHandle* Open(const char* name, bool readOnly);
  static PackFileHandle* OpenDiskFile(const char* path, bool readOnly);
  static PackFileHandle* OpenPackEntry(const char* name, uint32_t slot, bool readOnly);

  // Reads at most to the end of the data; returns the bytes actually read
  // (0 for a null or closed handle).
  static uint32_t Read(PackFileHandle* handle, uint32_t count, void* buffer);
  // origin: 0 from the current position, 1 from the beginning, 2 from the end;
  // the offset is added with 32-bit wrap-around. A target outside the data
  // is refused and the position kept.
  static bool Seek(PackFileHandle* handle, uint32_t offset, uint32_t origin);
  // The handle's size field; 0 for a null handle.
  static uint32_t GetSize(PackFileHandle* handle);
  // Restores the saved file times, closes and frees. Null is ignored.
  static void Close(PackFileHandle* handle);

  // A buffer that starts with "LZSS" is replaced by its decoded contents
  // (the old buffer is freed); any other buffer is left as is. On a decode
  // failure both buffers are freed, *buffer = nullptr, *size = 0 and false.
  static bool DecodeIfCompressed(uint8_t** buffer, uint32_t* size);
};

class PackDirectory {
 public:
  // Looks up a normalised name in a directory sorted by hash. Each out
  // pointer may be null.
  static bool Find(const PackEntry* directory, uint32_t count, const char* name,
                   uint32_t* offset, uint32_t* size, uint32_t* reserved);
};

class Lzss {
 public:
  // The decoded size from the header, or -1 when the buffer is shorter than
  // the header or does not start with "LZSS". Sizes of 2 GiB and more come
  // back negative.
  static int32_t GetDecodedSize(const void* buffer, size_t bufferSize);
  // Decodes source (header included, sourceSize bytes) into destination,
  // which holds destinationSize bytes and must equal the header's decoded
  // size. False on a missing magic, a decoded size of 0, a size mismatch or a
  // stream that ends before the decoded size is produced. Never reads past
  // the source or writes past the destination.
  static bool Decode(const void* source, size_t sourceSize, void* destination,
                     size_t destinationSize);
};

// Standard reflected CRC-32 (as zlib's crc32) of size bytes.
uint32_t PackCrc32(const void* data, size_t size);

// Copies source into destination upper-casing 'a'..'z' and turning '/' into
// '\'; a Shift-JIS double-byte character is copied unchanged. Writes no NUL:
// the caller zeroes the destination, which must hold strlen(source) bytes.
void NormalizePackName(char* destination, const char* source);
// Copies source replacing every single-byte oldByte by newByte; double-byte
// characters are kept. Writes no NUL (as above).
void ReplaceSeparator(char* destination, const char* source, char newByte, char oldByte);
