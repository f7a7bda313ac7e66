// Stage file reader: msgpack arrays converted member by member into the stage
// records (see stage_file.h for the element tables).
#include "battle/stage/stage_file.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

#include <msgpack.hpp>

#include "files/pack_file_system.h"
#include "kit/win32.h"

namespace {

[[noreturn]] void Fail(StageFileError::Kind kind) {
  switch (kind) {
    case StageFileError::InsufficientBytes:
      throw StageFileError(kind, "insufficient bytes");
    case StageFileError::ParseError:
      throw StageFileError(kind, "parse error");
    case StageFileError::BadCast:
      throw StageFileError(kind, "bad cast");
    case StageFileError::ReadFailed:
      throw StageFileError(kind, "read failed");
    case StageFileError::TooLarge:
      break;
  }
  throw StageFileError(StageFileError::TooLarge, "file too large");
}

uint64_t ReadBigEndian(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Walks the first msgpack object of the buffer byte by byte and accepts only
// the older type set. The unpacker we link understands the newer types too
// (str 8, bin, ext), and once unpacked a str 8 text looks just like a raw, so
// the check has to happen on the bytes. Returns the length of the object.
// Iterative: nesting costs a counter, not stack.
size_t CheckOlderTypeSet(const uint8_t* data, size_t size) {
  size_t pos = 0;
  uint64_t pending = 1;  // objects still to read
  while (pending > 0) {
    if (pos >= size) Fail(StageFileError::InsufficientBytes);
    const uint8_t t = data[pos++];
    --pending;
    size_t skip = 0;      // payload bytes after the header
    int lengthBytes = 0;  // size of a length field that follows the type byte
    uint64_t children = 0;
    int childrenPer = 0;  // 1 for arrays, 2 for maps
    if (t <= 0x7f || t >= 0xe0 || t == 0xc0 || t == 0xc2 || t == 0xc3) {
      // fixint, nil, false, true
    } else if (t >= 0x80 && t <= 0x8f) {
      children = t & 0x0f;
      childrenPer = 2;
    } else if (t >= 0x90 && t <= 0x9f) {
      children = t & 0x0f;
      childrenPer = 1;
    } else if (t >= 0xa0 && t <= 0xbf) {
      skip = t & 0x1f;
    } else {
      switch (t) {
        case 0xca: skip = 4; break;
        case 0xcb: skip = 8; break;
        case 0xcc: case 0xd0: skip = 1; break;
        case 0xcd: case 0xd1: skip = 2; break;
        case 0xce: case 0xd2: skip = 4; break;
        case 0xcf: case 0xd3: skip = 8; break;
        case 0xda: lengthBytes = 2; break;                    // raw 16
        case 0xdb: lengthBytes = 4; break;                    // raw 32
        case 0xdc: lengthBytes = 2; childrenPer = 1; break;   // array 16
        case 0xdd: lengthBytes = 4; childrenPer = 1; break;   // array 32
        case 0xde: lengthBytes = 2; childrenPer = 2; break;   // map 16
        case 0xdf: lengthBytes = 4; childrenPer = 2; break;   // map 32
        default:
          // 0xc1, bin 0xc4-0xc6, ext 0xc7-0xc9, fixext 0xd4-0xd8, str 8 0xd9
          Fail(StageFileError::ParseError);
      }
    }
    if (lengthBytes > 0) {
      if (size - pos < static_cast<size_t>(lengthBytes)) Fail(StageFileError::InsufficientBytes);
      const uint64_t n = ReadBigEndian(data + pos, lengthBytes);
      pos += lengthBytes;
      if (childrenPer > 0) {
        children = n;
      } else {
        skip = static_cast<size_t>(n);
      }
    }
    if (size - pos < skip) Fail(StageFileError::InsufficientBytes);
    pos += skip;
    // Every child needs at least one byte, so more children than bytes left
    // can only end in "insufficient bytes"; say so before counting them.
    const uint64_t add = children * childrenPer;
    if (add > size - pos) Fail(StageFileError::InsufficientBytes);
    pending += add;
  }
  return pos;
}

int32_t AsInt(const msgpack::object& o) {
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    if (o.via.u64 > 2147483647u) Fail(StageFileError::BadCast);
    return static_cast<int32_t>(o.via.u64);
  }
  if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    if (o.via.i64 < -2147483648LL) Fail(StageFileError::BadCast);
    return static_cast<int32_t>(o.via.i64);
  }
  Fail(StageFileError::BadCast);
}

float AsFloat(const msgpack::object& o) {
  if (o.type != msgpack::type::FLOAT32 && o.type != msgpack::type::FLOAT64) {
    Fail(StageFileError::BadCast);
  }
  const double v = o.via.f64;
  // A 64-bit value beyond the 32-bit range becomes an infinity, as the FPU
  // would round it, instead of an undefined conversion.
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

std::string AsText(const msgpack::object& o) {
  if (o.type != msgpack::type::STR) Fail(StageFileError::BadCast);
  return std::string(o.via.str.ptr, o.via.str.size);
}

// The elements of a record; a record that is not an array is a bad cast.
const msgpack::object_array& AsRecord(const msgpack::object& o) {
  if (o.type != msgpack::type::ARRAY) Fail(StageFileError::BadCast);
  return o.via.array;
}

void UnpackObjectChip(const msgpack::object& o, CObjectChip& c) {
  const msgpack::object_array& a = AsRecord(o);
  int32_t* const ints[] = {&c.aiType,  &c.aiParam1, &c.aiParam2, &c.kind,   &c.itemId1,
                           &c.itemId2, &c.value6,   &c.value7,   &c.value8};
  float* const floats[] = {&c.float9, &c.float10, &c.float11, &c.float12};
  int32_t* const tail[] = {&c.aiParam3, &c.aiParam4, &c.aiParam5, &c.x, &c.y};
  for (uint32_t i = 0; i < a.size && i < 18; ++i) {
    const msgpack::object& e = a.ptr[i];
    if (i < 9) {
      *ints[i] = AsInt(e);
    } else if (i < 13) {
      *floats[i - 9] = AsFloat(e);
    } else {
      *tail[i - 13] = AsInt(e);
    }
  }
}

void UnpackObjectChipVector(const msgpack::object& o, std::vector<CObjectChip>& list) {
  const msgpack::object_array& a = AsRecord(o);
  list.assign(a.size, CObjectChip());
  for (uint32_t i = 0; i < a.size; ++i) UnpackObjectChip(a.ptr[i], list[i]);
}

void UnpackMapChipVector(const msgpack::object& o, std::vector<CMapChip>& list) {
  const msgpack::object_array& a = AsRecord(o);
  list.assign(a.size, CMapChip());
  for (uint32_t i = 0; i < a.size; ++i) {
    const msgpack::object_array& tile = AsRecord(a.ptr[i]);
    if (tile.size > 0) list[i].tile = AsInt(tile.ptr[0]);
  }
}

void UnpackMapModel(const msgpack::object& o, CMapModel& m) {
  const msgpack::object_array& a = AsRecord(o);
  for (uint32_t i = 0; i < a.size && i < 13; ++i) {
    const msgpack::object& e = a.ptr[i];
    switch (i) {
      case 0: m.text0 = AsText(e); break;
      case 1: m.value1 = AsInt(e); break;
      case 2: m.imageId = AsInt(e); break;
      case 3: m.height = AsInt(e); break;
      case 4: m.selector = AsInt(e); break;
      case 5: UnpackMapChipVector(e, m.tiles); break;
      case 6: m.value6 = AsInt(e); break;
      case 7: m.text7 = AsText(e); break;
      case 8: UnpackObjectChipVector(e, m.objects); break;
      case 9: m.value9 = AsInt(e); break;
      case 10: m.value10 = AsInt(e); break;
      case 11: m.value11 = AsInt(e); break;
      case 12: m.width = AsInt(e); break;
    }
  }
}

void UnpackMapModelVector(const msgpack::object& o, std::vector<CMapModel>& list) {
  const msgpack::object_array& a = AsRecord(o);
  list.assign(a.size, CMapModel());
  for (uint32_t i = 0; i < a.size; ++i) UnpackMapModel(a.ptr[i], list[i]);
}

void UnpackStageModel(const msgpack::object& o, CStageModel& s) {
  const msgpack::object_array& a = AsRecord(o);
  for (uint32_t i = 0; i < a.size && i < 5; ++i) {
    const msgpack::object& e = a.ptr[i];
    switch (i) {
      case 0: UnpackMapModelVector(e, s.maps); break;
      case 1: s.value1 = AsInt(e); break;
      case 2: s.text2 = AsText(e); break;
      case 3: s.text3 = AsText(e); break;
      case 4: s.value4 = AsInt(e); break;
    }
  }
}

}  // namespace

std::string Utf8ToAnsi(const std::string& text) {
  if (text.empty()) return std::string();
  if (text.size() > 0x3fffffff) return std::string();
  const int srcBytes = static_cast<int>(text.size());
  const int wideChars = MultiByteToWideChar(CP_UTF8, 0, text.data(), srcBytes, nullptr, 0);
  if (wideChars <= 0) return std::string();
  std::vector<WCHAR> wide(static_cast<size_t>(wideChars));
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), srcBytes, wide.data(), wideChars) !=
      wideChars) {
    return std::string();
  }
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), wideChars, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, wide.data(), wideChars, &out[0], bytes, nullptr,
                          nullptr) != bytes) {
    return std::string();
  }
  return out;
}

void ParseStageBytes(const uint8_t* data, size_t size, CStageModel& model) {
  if (size > kMaxStageFileBytes) Fail(StageFileError::TooLarge);
  if (data == nullptr) size = 0;
  const size_t objectBytes = CheckOlderTypeSet(data, size);

  // The byte walk has proved the object complete and of the older types, so
  // every length fits in the bytes; the limits keep the unpacker to that
  // even so, and bound the nesting it will follow.
  const msgpack::unpack_limit limit(objectBytes, objectBytes, objectBytes, 0, 0, 64);
  msgpack::object_handle handle;
  try {
    size_t offset = 0;
    handle = msgpack::unpack(reinterpret_cast<const char*>(data), objectBytes, offset, nullptr,
                             nullptr, limit);
  } catch (const msgpack::insufficient_bytes&) {
    Fail(StageFileError::InsufficientBytes);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    Fail(StageFileError::ParseError);
  }

  CStageModel parsed;
  UnpackStageModel(handle.get(), parsed);
  parsed.text3Ansi = Utf8ToAnsi(parsed.text3);
  parsed.text2Ansi = Utf8ToAnsi(parsed.text2);
  model = std::move(parsed);
}

bool TryParseStageBytes(const uint8_t* data, size_t size, CStageModel& model,
                        std::string* error) {
  try {
    ParseStageBytes(data, size, model);
    return true;
  } catch (const StageFileError& e) {
    if (error != nullptr) *error = e.what();
  } catch (const std::bad_alloc&) {
    if (error != nullptr) *error = "out of memory";
  }
  return false;
}

bool ParseStageFile(PackFileHandle* handle, CStageModel& model) {
  const uint32_t size = PackFileSystem::GetSize(handle);
  if (size > kMaxStageFileBytes) {
    PackFileSystem::Close(handle);
    Fail(StageFileError::TooLarge);
  }
  std::vector<uint8_t> buffer(size);
  const uint32_t got = size > 0 ? PackFileSystem::Read(handle, size, buffer.data()) : 0;
  PackFileSystem::Close(handle);
  // A short read would leave the end of the buffer unfilled.
  if (got != size) Fail(StageFileError::ReadFailed);
  ParseStageBytes(buffer.data(), buffer.size(), model);
  return true;
}

bool LoadStageFile(CStageInfo& info) {
  char name[260];
  std::snprintf(name, sizeof(name), "stage/%d_%d.kvb", 0, 0);
  PackFileHandle* handle = PackFileSystem::Open(name, true);
  if (handle == nullptr) return false;
  // A damaged stage is treated as a missing one: the battle goes on without it.
  try {
    return ParseStageFile(handle, info.model);
  } catch (const StageFileError& e) {
    std::fprintf(stderr, "stage file %s refused: %s\n", name, e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "stage file %s refused: out of memory\n", name);
  }
  return false;
}
