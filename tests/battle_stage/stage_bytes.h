// A tiny msgpack writer for hand-made stage files in tests: it writes exactly
// the encoding asked for, so a test can choose raw 16 over fix raw, an int64
// for a small number, or a type the reader must refuse.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class StageBytes {
 public:
  std::vector<uint8_t> bytes;

  StageBytes& Byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  StageBytes& Big(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Array header: fix array below 16 elements, else array 16.
  StageBytes& Array(uint32_t n) {
    if (n < 16) return Byte(static_cast<uint8_t>(0x90 | n));
    return Byte(0xdc).Big(n, 2);
  }
  StageBytes& Array32(uint32_t n) { return Byte(0xdd).Big(n, 4); }
  // Smallest encoding of a signed integer, as python's msgpack writes it.
  StageBytes& Int(int64_t v) {
    if (v >= 0 && v <= 0x7f) return Byte(static_cast<uint8_t>(v));
    if (v < 0 && v >= -32) return Byte(static_cast<uint8_t>(v));
    if (v >= 0) {
      if (v <= 0xff) return Byte(0xcc).Big(v, 1);
      if (v <= 0xffff) return Byte(0xcd).Big(v, 2);
      if (v <= 0xffffffffLL) return Byte(0xce).Big(v, 4);
      return Byte(0xcf).Big(v, 8);
    }
    if (v >= -128) return Byte(0xd0).Big(static_cast<uint64_t>(v), 1);
    if (v >= -32768) return Byte(0xd1).Big(static_cast<uint64_t>(v), 2);
    if (v >= -2147483648LL) return Byte(0xd2).Big(static_cast<uint64_t>(v), 4);
    return Byte(0xd3).Big(static_cast<uint64_t>(v), 8);
  }
  StageBytes& Int64(int64_t v) { return Byte(0xd3).Big(static_cast<uint64_t>(v), 8); }
  StageBytes& Float64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return Byte(0xcb).Big(bits, 8);
  }
  StageBytes& Float32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Byte(0xca).Big(bits, 4);
  }
  // Raw text: fix raw below 32 bytes, else raw 16.
  StageBytes& Raw(const std::string& s) {
    if (s.size() < 32) {
      Byte(static_cast<uint8_t>(0xa0 | s.size()));
    } else {
      Byte(0xda).Big(s.size(), 2);
    }
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StageBytes& Str8(const std::string& s) {
    Byte(0xd9).Byte(static_cast<uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StageBytes& Bin8(const std::string& s) {
    Byte(0xc4).Byte(static_cast<uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StageBytes& Nil() { return Byte(0xc0); }
  StageBytes& Append(const StageBytes& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }

  // A complete 18-element object record with the given kind and cell.
  static StageBytes Object(int32_t kind, int32_t x, int32_t y, int32_t aiType = 0,
                           int32_t item1 = 0, int32_t item2 = 0) {
    StageBytes b;
    b.Array(18).Int(aiType).Int(0).Int(0).Int(kind).Int(item1).Int(item2).Int(0).Int(0).Int(0);
    for (int i = 0; i < 4; ++i) b.Float64(0.0);
    b.Int(0).Int(0).Int(0).Int(x).Int(y);
    return b;
  }
  // A complete 13-element map record holding the given object records.
  static StageBytes Map(int32_t selector, int32_t width, int32_t height,
                        const std::vector<StageBytes>& objects, int32_t imageId = 0) {
    StageBytes b;
    b.Array(13).Raw("").Int(0).Int(imageId).Int(height).Int(selector).Array(0).Int(0).Raw("");
    b.Array(static_cast<uint32_t>(objects.size()));
    for (const StageBytes& o : objects) b.Append(o);
    b.Int(0).Int(0).Int(0).Int(width);
    return b;
  }
  // A root record holding the given maps.
  static StageBytes Stage(const std::vector<StageBytes>& maps) {
    StageBytes b;
    b.Array(5).Array(static_cast<uint32_t>(maps.size()));
    for (const StageBytes& m : maps) b.Append(m);
    b.Int(0).Raw("").Raw("").Int(0);
    return b;
  }
};
