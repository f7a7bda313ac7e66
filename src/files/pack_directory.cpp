// Entry names, their hash and the directory search of a pack.
#include <array>
#include <cstring>

#include "files/pack_file_system.h"

namespace {

// First byte of a Shift-JIS double-byte character.
inline bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE); }

// Slicing-by-8 tables: table[0] is the classic byte table, table[k] advances
// a byte that is k positions further from the end.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& CrcTable() {
  static const CrcTables tables = [] {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
      for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
    return t;
  }();
  return tables;
}

// Copies source to destination, passing each single byte through map and
// double-byte characters unchanged. A lead byte right before the NUL is
// copied alone: the NUL always ends the name.
template <typename Map>
void CopyShiftJis(char* destination, const char* source, Map map) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
  char* d = destination;
  while (*s != 0) {
    if (IsLeadByte(*s) && s[1] != 0) {
      *d++ = char(*s++);
      *d++ = char(*s++);
    } else {
      *d++ = map(char(*s++));
    }
  }
}

}  // namespace

uint32_t PackCrc32(const void* data, size_t size) {
  const CrcTables& t = CrcTable();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFFFFFu;
  for (; size >= 8; size -= 8, p += 8) {
    uint32_t lo =
        c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; size > 0; --size, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void NormalizePackName(char* destination, const char* source) {
  CopyShiftJis(destination, source, [](char c) {
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    return c == '/' ? '\\' : c;
  });
}

void ReplaceSeparator(char* destination, const char* source, char newByte, char oldByte) {
  CopyShiftJis(destination, source, [=](char c) { return c == oldByte ? newByte : c; });
}

bool PackDirectory::Find(const PackEntry* directory, uint32_t count, const char* name,
                         uint32_t* offset, uint32_t* size, uint32_t* reserved) {
  if (count == 0 || directory == nullptr || name == nullptr) return false;
  const uint32_t hash = PackCrc32(name, std::strlen(name));
  if (hash < directory[0].hash || hash > directory[count - 1].hash) return false;

  // Halve until fewer than five entries remain, then scan them. The bounds
  // move to the middle itself, not past it.
  uint32_t lo = 0, hi = count - 1;
  const PackEntry* found = nullptr;
  for (;;) {
    if (hi - lo < 5) {
      for (uint32_t i = lo; i <= hi; ++i) {
        if (directory[i].hash == hash) {
          found = &directory[i];
          break;
        }
      }
      break;
    }
    uint32_t mid = lo + (hi - lo) / 2;
    if (hash == directory[mid].hash) {
      found = &directory[mid];
      break;
    }
    if (hash < directory[mid].hash) {
      hi = mid;
    } else {
      lo = mid;
    }
    if (lo > hi) break;
  }
  if (found == nullptr) return false;
  if (offset) *offset = found->offset;
  if (size) *size = found->size;
  if (reserved) *reserved = found->reserved;
  return true;
}
