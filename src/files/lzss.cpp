// The LZSS decoder of compressed files and pack entries.
//
// The stream works on a 4096-byte ring that starts all zero with its write
// position at 0xFF0; references name absolute ring positions. Every byte that
// is output is also written to the ring, so the ring always holds the last
// 4096 output bytes and a ring position is just a distance back into the
// output. The decoder therefore copies straight from the output: a distance
// that reaches before the first output byte lands on a ring slot that was
// never written and reads as zero.
#include <cstring>
#include <new>

#include "files/pack_file_system.h"

namespace {

constexpr uint32_t kRingSize = 4096;
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr uint32_t kRingStart = 0xFF0;

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool HasLzssMagic(const uint8_t* p) { return std::memcmp(p, "LZSS", 4) == 0; }

// Each stream byte yields at most 9 output bytes (a flag byte and eight
// 18-byte references take 17 bytes), so a larger decoded size would run out of
// stream: refusing it early spares allocating for garbage.
bool SizeFitsStream(uint32_t decodedSize, size_t sourceSize) {
  return uint64_t(decodedSize) <= 9 * uint64_t(sourceSize - sizeof(LzssHeader));
}

// Distance back from output index i to the byte at ring position p: 1..4096.
inline size_t Distance(size_t i, uint32_t p) {
  uint32_t r = (kRingStart + uint32_t(i)) & kRingMask;
  return ((r - p - 1) & kRingMask) + 1;
}

// Copies len bytes of a reference at output index i (the output so far starts
// at base), byte by byte so that an overlapping copy repeats its own output.
inline void CopyReference(uint8_t* base, size_t i, size_t distance, size_t len) {
  uint8_t* out = base + i;
  if (distance > i) {
    // Starts in never-written ring slots: zeros until the copy reaches the
    // first output byte.
    for (size_t k = 0; k < len; ++k) out[k] = (i + k >= distance) ? base[i + k - distance] : 0;
    return;
  }
  const uint8_t* src = out - distance;
  for (size_t k = 0; k < len; ++k) out[k] = src[k];
}

}  // namespace

int32_t Lzss::GetDecodedSize(const void* buffer, size_t bufferSize) {
  if (buffer == nullptr || bufferSize < sizeof(LzssHeader)) return -1;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  if (!HasLzssMagic(p)) return -1;
  return int32_t(ReadLe32(p + 4));
}

bool Lzss::Decode(const void* source, size_t sourceSize, void* destination,
                  size_t destinationSize) {
  int32_t decoded = GetDecodedSize(source, sourceSize);
  if (decoded <= 0 || size_t(decoded) != destinationSize || destination == nullptr ||
      !SizeFitsStream(uint32_t(decoded), sourceSize)) {
    return false;
  }

  const uint8_t* in = static_cast<const uint8_t*>(source) + sizeof(LzssHeader);
  const uint8_t* inEnd = static_cast<const uint8_t*>(source) + sourceSize;
  uint8_t* const base = static_cast<uint8_t*>(destination);
  uint8_t* out = base;
  uint8_t* const outEnd = base + destinationSize;

  for (;;) {
    // Whole flag groups while both the input (1 flag + 8 references) and the
    // output (8 references of 18 bytes, plus slack for 8-byte copies) have
    // room: no bounds checks inside.
    while (inEnd - in >= 17 && outEnd - out >= 8 * 18 + 8) {
      unsigned flags = *in++;
      for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
          *out++ = *in++;
          continue;
        }
        uint32_t b0 = in[0], b1 = in[1];
        in += 2;
        uint32_t p = b0 | ((b1 & 0xF0) << 4);
        size_t len = (b1 & 0x0F) + 3;
        size_t i = size_t(out - base);
        size_t distance = Distance(i, p);
        if (distance >= 8 && distance <= i) {
          // Each 8-byte chunk reads only bytes already final; the last chunk
          // may run past len into bytes that later items overwrite.
          const uint8_t* src = out - distance;
          std::memcpy(out, src, 8);
          std::memcpy(out + 8, src + 8, 8);
          if (len > 16) std::memcpy(out + 16, src + 16, 8);
        } else {
          CopyReference(base, i, distance, len);
        }
        out += len;
      }
    }

    // Near either end: one flag group with every step checked. Decoding ends
    // exactly when the decoded size has been produced.
    if (out == outEnd) return true;
    if (in == inEnd) return false;
    unsigned flags = *in++;
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (out == outEnd) return true;
      if (flags & 1) {
        if (in == inEnd) return false;
        *out++ = *in++;
        continue;
      }
      if (inEnd - in < 2) return false;
      uint32_t b0 = in[0], b1 = in[1];
      in += 2;
      uint32_t p = b0 | ((b1 & 0xF0) << 4);
      size_t len = (b1 & 0x0F) + 3;
      size_t room = size_t(outEnd - out);
      if (len > room) len = room;
      size_t i = size_t(out - base);
      CopyReference(base, i, Distance(i, p), len);
      out += len;
    }
  }
}

bool PackFileSystem::DecodeIfCompressed(uint8_t** buffer, uint32_t* size) {
  if (buffer == nullptr || size == nullptr || *buffer == nullptr || *size < 4 ||
      !HasLzssMagic(*buffer)) {
    return true;  // not compressed: left as it is
  }
  int32_t decoded = Lzss::GetDecodedSize(*buffer, *size);
  uint8_t* out = nullptr;
  // A size of 0 or of 2 GiB and more (negative here) is outside the format.
  if (decoded > 0 && SizeFitsStream(uint32_t(decoded), *size)) {
    out = new (std::nothrow) uint8_t[size_t(decoded)];
  }
  if (out != nullptr && Lzss::Decode(*buffer, *size, out, size_t(decoded))) {
    delete[] *buffer;
    *buffer = out;
    *size = uint32_t(decoded);
    return true;
  }
  // "File decoding failed": the log this would go to is closed, so the
  // caller's false is the only trace.
  delete[] out;
  delete[] *buffer;
  *buffer = nullptr;
  *size = 0;
  return false;
}
