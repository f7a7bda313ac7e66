// The stage file: one msgpack object made of nested arrays. Every record is an
// array whose element i fills one member; the tables below give, for each
// record, which member each element fills. Members are declared in the
// class's own order, which is not the element order.
//
// Accepted objects (the older msgpack type set only: fixint, nil, bool,
// float 32/64, int/uint 8-64, fix raw, raw 16, raw 32, arrays and maps;
// str 8, bin and ext are a parse error, so files are written with texts as
// raw, e.g. python msgpack with use_bin_type=False):
//   integer member: an integer object within the signed 32-bit range
//   float member:   a float object (32 or 64 bit), stored as a 32-bit float
//   text member:    a raw object, bytes copied as they are
//   list member:    an array, every element one record of the list's type
//   record:         an array; a shorter array leaves the remaining members at
//                   their defaults (0, 0.0, empty); extra elements are ignored
// Anything else is a "bad cast".
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct PackFileHandle;

// One tile of a map. Element 0: tile (integer). Nothing reads it.
class CMapChip {
 public:
  virtual ~CMapChip() = default;
  int32_t tile = 0;
};

// One placed object (array of 18). Elements:
//   0 aiType    1 aiParam1   2 aiParam2   3 kind      4 itemId1   5 itemId2
//   6 value6    7 value7     8 value8     9 float9   10 float10  11 float11
//  12 float12  13 aiParam3  14 aiParam4  15 aiParam5  16 x       17 y
// kind: 1-99 enemy, 100-139 obstacle, 140-199 trap, 200+ start cell of the
// player character kind - 200; 0 and below nothing. float9-float12 are float
// objects, everything else integers.
class CObjectChip {
 public:
  virtual ~CObjectChip() = default;
  int32_t kind = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t aiType = 0;
  int32_t aiParam1 = 0;
  int32_t aiParam2 = 0;
  int32_t itemId1 = 0;
  int32_t itemId2 = 0;
  int32_t value6 = 0;
  int32_t value7 = 0;
  int32_t value8 = 0;
  float float9 = 0.0f;
  float float10 = 0.0f;
  float float11 = 0.0f;
  float float12 = 0.0f;
  int32_t aiParam3 = 0;
  int32_t aiParam4 = 0;
  int32_t aiParam5 = 0;
};

// One map (array of 13). Elements:
//   0 text0 (raw)     1 value1      2 imageId     3 height     4 selector
//   5 tiles (array of CMapChip)     6 value6      7 text7 (raw)
//   8 objects (array of CObjectChip)              9 value9    10 value10
//  11 value11        12 width
// Set-up uses the first map whose selector is 0.
class CMapModel {
 public:
  virtual ~CMapModel() = default;
  int32_t value1 = 0;
  int32_t imageId = 0;
  int32_t selector = 0;
  int32_t value6 = 0;
  int32_t value9 = 0;
  int32_t value10 = 0;
  int32_t value11 = 0;
  int32_t height = 0;
  int32_t width = 0;
  std::string text7;
  std::string text0;
  std::vector<CObjectChip> objects;
  std::vector<CMapChip> tiles;
};

// The file's root array. Elements:
//   0 maps (array of CMapModel)  1 value1  2 text2 (raw, UTF-8)
//   3 text3 (raw, UTF-8)         4 value4
// text3Ansi and text2Ansi hold text3 and text2 converted to code page 932.
class CStageModel {
 public:
  virtual ~CStageModel() = default;
  std::string text3;
  std::string text2;
  int32_t value1 = 0;
  int32_t value4 = 0;
  std::vector<CMapModel> maps;
  std::string text3Ansi;
  std::string text2Ansi;
};

// Holder of one stage tree; lives only while a stage is being set up.
class CStageInfo {
 public:
  virtual ~CStageInfo() = default;
  CStageModel model;
};

// Why a stage file was refused. what() is one of "insufficient bytes",
// "parse error", "bad cast", "read failed" or "file too large".
class StageFileError : public std::runtime_error {
 public:
  enum Kind { InsufficientBytes, ParseError, BadCast, ReadFailed, TooLarge };
  StageFileError(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Largest stage file the reader accepts (a real one is a few kilobytes).
// Every byte may become a record of a few hundred bytes in memory, so the
// bound is kept well below what memory could hold.
constexpr size_t kMaxStageFileBytes = 1u << 20;

// Reads "stage/0_0.kvb" through the pack files into info.model. False when the
// file is missing or refused; a refused file leaves info.model untouched and
// writes the reason to standard error.
bool LoadStageFile(CStageInfo& info);

// Reads the whole open file (and closes it) and converts it into model.
// Throws StageFileError when the file is damaged or wrongly typed; returns
// true otherwise.
bool ParseStageFile(PackFileHandle* handle, CStageModel& model);

// The byte-level half of ParseStageFile: unpacks one msgpack object from the
// buffer (bytes after it are ignored) and fills model. Throws StageFileError.
void ParseStageBytes(const uint8_t* data, size_t size, CStageModel& model);

// ParseStageBytes without exceptions: on failure model is left untouched and
// the reason is stored in *error (when given).
bool TryParseStageBytes(const uint8_t* data, size_t size, CStageModel& model,
                        std::string* error);

// UTF-8 text converted to code page 932; characters without a CP932 form and
// bytes that are not UTF-8 become '?'.
std::string Utf8ToAnsi(const std::string& text);
