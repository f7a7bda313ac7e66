// The stage file reader: a file from an independent packer reads into the
// expected records; damaged and wrongly typed files are refused with the
// right reason and never crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/stage/stage_file.h"
#include "battle_stage/stage_bytes.h"
#include "files/pack_file_system.h"

namespace {

// Reads the whole file into a byte vector; a path that cannot be opened gives an empty range and
// so an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Packs the sample stage with python's msgpack; empty when python or its
// msgpack module is not installed.
std::vector<uint8_t> PackSampleWithPython() {
  const char* python = "/usr/bin/python3";
  // Probing for the module first lets a machine without it skip the test instead of failing it;
  // std::system gives nonzero when the command fails.
  if (std::system("/usr/bin/python3 -c 'import msgpack' >/dev/null 2>&1") != 0) return {};
  // The packed file is written into the build tree, and the script receives that path as its only
  // argument.
  const std::string out = std::string(Q_BINARY_DIR) + "/battle_stage_sample.kvb";
  const std::string cmd = std::string(python) + " " + Q_SOURCE_DIR +
                          "/tests/battle_stage/pack_sample_stage.py " + out;
  // A failing script also returns empty, so the caller reports a skip rather than parsing whatever
  // partial file was left behind.
  if (std::system(cmd.c_str()) != 0) return {};
  return ReadAll(out);
}

// Folds success and every refusal into one string, so table-driven cases compare "accepted" and
// each error reason with a single EXPECT_EQ; the parsed model is discarded.
std::string Refusal(const StageBytes& b) {
  CStageModel model;
  std::string error;
  if (TryParseStageBytes(b.bytes.data(), b.bytes.size(), model, &error)) return "accepted";
  return error;
}

TEST(StageFile, IndependentPackerFileReadsIntoRecords) {
  const std::vector<uint8_t> bytes = PackSampleWithPython();
  if (bytes.empty()) GTEST_SKIP() << "/usr/bin/python3 with the msgpack module is not installed";

  CStageModel s;
  std::string error;
  // The reader's reason is streamed into the failure message, so a refusal here shows why.
  ASSERT_TRUE(TryParseStageBytes(bytes.data(), bytes.size(), s, &error)) << error;
  EXPECT_EQ(s.value1, 42);
  EXPECT_EQ(s.value4, -4);
  // The stored text is compared byte for byte; the converted copy in text2Ansi is checked on the
  // next line.
  EXPECT_EQ(s.text2, "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8");  // UTF-8 as stored
  // Converted to code page 932.
  EXPECT_EQ(s.text2Ansi, "\x83\x58\x83\x65\x81\x5B\x83\x57");
  EXPECT_EQ(s.text3Ansi, "\x83\x65\x83\x4C\x83\x58\x83\x67");
  // The reader keeps every map whatever its selector: the first has selector 1 and the second
  // selector 0.
  ASSERT_EQ(s.maps.size(), 2u);

  const CMapModel& u = s.maps[0];
  EXPECT_EQ(u.text0, "unused");
  EXPECT_EQ(u.value1, 7);
  EXPECT_EQ(u.selector, 1);
  ASSERT_EQ(u.tiles.size(), 1u);
  EXPECT_EQ(u.tiles[0].tile, 3);

  const CMapModel& m = s.maps[1];
  EXPECT_EQ(m.value1, 1);
  EXPECT_EQ(m.imageId, 0);
  EXPECT_EQ(m.height, 12);
  EXPECT_EQ(m.selector, 0);
  ASSERT_EQ(m.tiles.size(), 3u);
  EXPECT_EQ(m.tiles[0].tile, 1);
  EXPECT_EQ(m.tiles[1].tile, 2);
  EXPECT_EQ(m.tiles[2].tile, 0);  // an empty tile array keeps the default
  EXPECT_EQ(m.value6, 6);
  EXPECT_EQ(m.text7, std::string(40, 'x'));  // raw 16
  EXPECT_EQ(m.value9, 9);
  EXPECT_EQ(m.value10, 10);
  EXPECT_EQ(m.value11, 11);
  EXPECT_EQ(m.width, 20);
  // Map texts stay as stored (UTF-8): only the root's two texts are converted.
  EXPECT_EQ(m.text0, "\xE3\x83\x95\xE3\x82\xA3\xE3\x83\xBC\xE3\x83\xAB\xE3\x83\x89");

  // The seven object records are checked in file order against the table of kind, cell, aiType and
  // both item ids.
  ASSERT_EQ(m.objects.size(), 7u);
  struct Expected {
    int32_t kind, x, y, aiType, itemId1, itemId2;
  };
  const Expected expected[] = {{200, 2, 3, 0, 0, 0}, {201, 3, 3, 0, 0, 0}, {206, 2, 4, 0, 0, 0},
                               {1, 10, 5, 1, 1, 2},  {100, 7, 7, 0, 0, 0}, {140, 8, 2, 0, 0, 0},
                               {141, 9, 9, 0, 0, 0}};
  // SCOPED_TRACE tags each failure with the record index, so a mismatch names the record.
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.objects[i].kind, expected[i].kind);
    EXPECT_EQ(m.objects[i].x, expected[i].x);
    EXPECT_EQ(m.objects[i].y, expected[i].y);
    EXPECT_EQ(m.objects[i].aiType, expected[i].aiType);
    EXPECT_EQ(m.objects[i].itemId1, expected[i].itemId1);
    EXPECT_EQ(m.objects[i].itemId2, expected[i].itemId2);
  }
  // The last record fills every remaining member with a distinct value, including both int32
  // limits and a float near the top of the float range, so a member read into the wrong field
  // shows up here.
  const CObjectChip& last = m.objects[6];
  EXPECT_EQ(last.aiParam1, 11);
  EXPECT_EQ(last.aiParam2, -12);
  EXPECT_EQ(last.value6, 2147483647);
  EXPECT_EQ(last.value7, -2147483647 - 1);
  EXPECT_EQ(last.value8, 15);
  EXPECT_FLOAT_EQ(last.float9, 1.5f);
  EXPECT_FLOAT_EQ(last.float10, -2.25f);
  EXPECT_FLOAT_EQ(last.float11, 3.0e38f);
  EXPECT_FLOAT_EQ(last.float12, 0.125f);
  EXPECT_EQ(last.aiParam3, 16);
  EXPECT_EQ(last.aiParam4, 17);
  EXPECT_EQ(last.aiParam5, 18);
}

TEST(StageFile, ShortRecordsKeepDefaultsAndExtraElementsAreIgnored) {
  // Root: [[map of 2 elements, map with short objects], 5, "", "", 0, extra]
  StageBytes obj17;
  // Seventeen elements, one short of a full object record, so the last member (y) is absent and
  // must keep its default of 0.
  obj17.Array(17).Int(0).Int(0).Int(0).Int(1).Int(0).Int(0).Int(0).Int(0).Int(0);
  // Float 32 values go into the four float members; float12 is the fourth of them and is checked
  // below.
  for (int i = 0; i < 4; ++i) obj17.Float32(0.5f);
  obj17.Int(0).Int(0).Int(0).Int(9);  // x = 9, no y
  StageBytes obj3;
  obj3.Array(3).Int(1).Int(2).Int(3);  // aiType, aiParam1, aiParam2: kind stays 0
  StageBytes map2;
  // A map record of only two elements, text0 and value1; selector, width and objects keep their
  // defaults.
  map2.Array(2).Raw("a").Int(3);
  StageBytes mapFull = StageBytes::Map(4, 7, 8, {obj17, obj3});
  StageBytes root;
  // The root has seven elements: the two-map list, four known members, and two extra elements
  // appended next.
  root.Array(7).Array(2).Append(map2).Append(mapFull).Int(5).Raw("").Raw("").Int(0);
  // The extras are a nil and an array, types that no known member would accept, so accepting them
  // shows they are skipped without any type check.
  root.Nil().Array(1).Raw("extra elements are ignored whatever their type");

  CStageModel s;
  std::string error;
  ASSERT_TRUE(TryParseStageBytes(root.bytes.data(), root.bytes.size(), s, &error)) << error;
  ASSERT_EQ(s.maps.size(), 2u);
  EXPECT_EQ(s.maps[0].text0, "a");
  EXPECT_EQ(s.maps[0].value1, 3);
  EXPECT_EQ(s.maps[0].selector, 0);
  EXPECT_EQ(s.maps[0].width, 0);
  EXPECT_TRUE(s.maps[0].objects.empty());
  ASSERT_EQ(s.maps[1].objects.size(), 2u);
  EXPECT_EQ(s.maps[1].objects[0].kind, 1);
  EXPECT_EQ(s.maps[1].objects[0].x, 9);
  EXPECT_EQ(s.maps[1].objects[0].y, 0);
  EXPECT_FLOAT_EQ(s.maps[1].objects[0].float12, 0.5f);
  EXPECT_EQ(s.maps[1].objects[1].kind, 0);
  EXPECT_EQ(s.maps[1].objects[1].aiParam2, 3);
}

TEST(StageFile, BytesAfterTheRootAreIgnored) {
  // Once the root record ends the reader stops, so anything after it is never decoded.
  StageBytes b = StageBytes::Stage({StageBytes::Map(0, 5, 5, {})});
  b.Byte(0xc1).Byte(0xd9);  // would be a parse error if it were read
  EXPECT_EQ(Refusal(b), "accepted");
}

// Integer members take any integer encoding within 32 bits and nothing else.
TEST(StageFile, IntegerMemberRange) {
  struct Case {
    const char* what;
    StageBytes value;
    const char* result;
  };
  // Int picks the smallest encoding, so 2^31 goes out as uint 32 and -2^31 - 1 as int 64; refusing
  // both while accepting int64-encoded -2^31 and 7 shows that the limit is the value's range, not
  // the wire type.
  std::vector<Case> cases = {
      {"int32 minimum", StageBytes().Int(-2147483648LL), "accepted"},
      {"int32 minimum as int64", StageBytes().Int64(-2147483648LL), "accepted"},
      {"int32 maximum", StageBytes().Int(2147483647), "accepted"},
      {"small value as int64", StageBytes().Int64(7), "accepted"},
      {"2^31", StageBytes().Int(2147483648LL), "bad cast"},
      {"-2^31 - 1", StageBytes().Int(-2147483649LL), "bad cast"},
      {"uint64 maximum", StageBytes().Byte(0xcf).Big(~0ull, 8), "bad cast"},
      {"float 3.0", StageBytes().Float64(3.0), "bad cast"},
      {"nil", StageBytes().Nil(), "bad cast"},
      {"true", StageBytes().Byte(0xc3), "bad cast"},
      {"raw", StageBytes().Raw("3"), "bad cast"},
      {"array", StageBytes().Array(1).Int(3), "bad cast"},
      {"map", StageBytes().Byte(0x81).Int(1).Int(2), "bad cast"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The value goes into the root's value1.
    StageBytes b;
    // A two-element root: an empty map list, then the value under test.
    b.Array(2).Array(0).Append(c.value);
    EXPECT_EQ(Refusal(b), c.result);
  }
}

// Float, text, record and list members accept only their own object type.
TEST(StageFile, MemberTypes) {
  // Builds a ten-element object record whose tenth element, the first of the four float members,
  // is f, wrapped in a complete stage so that only that member varies.
  auto objectWithFloat = [](const StageBytes& f) {
    StageBytes o;
    o.Array(10).Int(0).Int(0).Int(0).Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Append(f);
    return StageBytes::Stage({StageBytes::Map(0, 5, 5, {o})});
  };
  StageBytes rootNotArray;
  rootNotArray.Int(5);
  StageBytes mapsNotArray;
  // The root's first element, the map list, is an integer instead of an array.
  mapsNotArray.Array(1).Int(0);
  StageBytes mapNotArray;
  // The map list holds a raw where a map record belongs.
  mapNotArray.Array(1).Array(1).Raw("map");
  StageBytes textAsInt;
  // The root's third element is a text member and gets the integer 7.
  textAsInt.Array(3).Array(0).Int(0).Int(7);
  StageBytes objectsNotArray;
  // The ninth element of a map record is the object list; here it is nil.
  objectsNotArray.Array(1).Array(1).Array(9).Raw("").Int(0).Int(0).Int(0).Int(0).Array(0).Int(0)
      .Raw("").Nil();
  StageBytes tileNotArray;
  // The sixth element of a map record is the tile list; its only entry is an integer rather than a
  // tile record.
  tileNotArray.Array(1).Array(1).Array(6).Raw("").Int(0).Int(0).Int(0).Int(0).Array(1).Int(4);
  StageBytes lzssPacked;  // a compressed entry read as stored: "LZSS" ...
  // 'L' is a positive fixint in msgpack, so such a file fails with the same "bad cast" as any root
  // that is not an array.
  lzssPacked.Byte('L').Byte('Z').Byte('S').Byte('S').Big(100, 4);

  struct Case {
    const char* what;
    StageBytes file;
    const char* result;
  };
  std::vector<Case> cases = {
      {"float 32 in a float member", objectWithFloat(StageBytes().Float32(1.0f)), "accepted"},
      {"float 64 in a float member", objectWithFloat(StageBytes().Float64(1e300)), "accepted"},
      {"integer in a float member", objectWithFloat(StageBytes().Int(3)), "bad cast"},
      {"nil in a float member", objectWithFloat(StageBytes().Nil()), "bad cast"},
      {"root not an array", rootNotArray, "bad cast"},
      {"map list not an array", mapsNotArray, "bad cast"},
      {"map record not an array", mapNotArray, "bad cast"},
      {"integer in a text member", textAsInt, "bad cast"},
      {"nil for the object list", objectsNotArray, "bad cast"},
      {"tile record not an array", tileNotArray, "bad cast"},
      {"compressed entry read as stored", lzssPacked, "bad cast"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Refusal(c.file), c.result);
  }
}

// Byte-level damage: newer types, cut files and impossible lengths.
TEST(StageFile, DamagedBytesAreRefused) {
  // Puts the encoding under test into the root's third element, a text member.
  auto withText = [](const StageBytes& text) {
    StageBytes b;
    b.Array(3).Array(0).Int(0).Append(text);
    return b;
  };
  StageBytes hugeArray;
  // The map list claims 2^32-1 elements but only one follows; the expected result is "insufficient
  // bytes".
  hugeArray.Array(1).Array32(0xffffffffu).Int(0);
  StageBytes hugeRaw;
  // A raw 32 header claiming 2^32-1 bytes, followed by no text at all.
  hugeRaw.Array(3).Array(0).Int(0).Byte(0xdb).Big(0xffffffffu, 4);
  StageBytes hugeMap;
  hugeMap.Byte(0xdf).Big(0xffffffffu, 4);
  StageBytes deep;
  // One hundred thousand nested array headers must come back as "parse error", not a crash.
  for (int i = 0; i < 100000; ++i) deep.Array(1);
  deep.Int(0);
  StageBytes deepInIgnoredElement;
  // The root's sixth element is beyond the known members, yet its nesting of 70 arrays is still
  // refused, so the depth limit applies to skipped elements as well.
  deepInIgnoredElement.Array(6).Array(0).Int(0).Raw("").Raw("").Int(0);
  for (int i = 0; i < 70; ++i) deepInIgnoredElement.Array(1);
  deepInIgnoredElement.Int(0);
  // Every one-byte empty array becomes a whole map record in memory: a few
  // megabytes of them would take gigabytes.
  StageBytes manyEmptyMaps;
  manyEmptyMaps.Array(1).Array32(2000000);
  // 0x90 is a fixarray of zero elements, one byte each: two million of them make a file of about
  // two megabytes.
  manyEmptyMaps.bytes.resize(manyEmptyMaps.bytes.size() + 2000000, 0x90);

  struct Case {
    const char* what;
    StageBytes file;
    const char* result;
  };
  // Str 8, bin 8, ext types and 0xc1 come back as "parse error", unlike a known type in the wrong
  // member, which is "bad cast".
  std::vector<Case> cases = {
      {"str 8 text", withText(StageBytes().Str8("abc")), "parse error"},
      {"bin 8 text", withText(StageBytes().Bin8("abc")), "parse error"},
      {"fixext 1", withText(StageBytes().Byte(0xd4).Byte(1).Byte(0)), "parse error"},
      {"ext 8", withText(StageBytes().Byte(0xc7).Byte(1).Byte(1).Byte(0)), "parse error"},
      {"never-used byte 0xc1", withText(StageBytes().Byte(0xc1)), "parse error"},
      {"empty file", StageBytes(), "insufficient bytes"},
      {"array of 2^32-1 elements", hugeArray, "insufficient bytes"},
      {"raw of 2^32-1 bytes", hugeRaw, "insufficient bytes"},
      {"map of 2^32-1 pairs", hugeMap, "insufficient bytes"},
      {"100000 nested arrays", deep, "parse error"},
      {"deep nesting in an ignored element", deepInIgnoredElement, "parse error"},
      {"two million empty maps", manyEmptyMaps, "file too large"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Refusal(c.file), c.result);
  }
}

// Every prefix of a valid file, from zero bytes up to one byte short, must be refused as
// "insufficient bytes" and leave the model untouched.
TEST(StageFile, EveryCutOfAValidFileIsInsufficient) {
  const StageBytes whole = StageBytes::Stage(
      {StageBytes::Map(0, 20, 12, {StageBytes::Object(200, 2, 3), StageBytes::Object(1, 10, 5, 0, 1)})});
  ASSERT_EQ(Refusal(whole), "accepted");
  for (size_t cut = 0; cut < whole.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    CStageModel model;
    model.value1 = 77;  // a refused file leaves the model as it was
    std::string error;
    // The full buffer is passed with a shorter length, so the reader must stop at the length it is
    // given and not at the end of the buffer.
    EXPECT_FALSE(TryParseStageBytes(whole.bytes.data(), cut, model, &error));
    EXPECT_EQ(error, "insufficient bytes");
    EXPECT_EQ(model.value1, 77);
    EXPECT_TRUE(model.maps.empty());
  }
}

// ParseStageBytes is the throwing form: its StageFileError carries a kind and the same reason text
// that TryParseStageBytes reports.
TEST(StageFile, ParseStageBytesThrowsTheReason) {
  StageBytes b;
  b.Int(1);
  try {
    CStageModel model;
    ParseStageBytes(b.bytes.data(), b.bytes.size(), model);
    FAIL() << "a root that is not an array was accepted";
  } catch (const StageFileError& e) {
    EXPECT_EQ(e.kind(), StageFileError::BadCast);
    EXPECT_STREQ(e.what(), "bad cast");
  }
}

// A file that is cut short after it was opened delivers fewer bytes than its
// size said: the reader refuses it instead of parsing an unfilled buffer,
// closes it, and leaves the model as it was.
TEST(StageFile, FileCutAfterOpeningIsARefusedRead) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(Q_BINARY_DIR) / "battle_stage_cutroot";
  fs::create_directories(root / "stage");
  const fs::path file = root / "stage" / "0_0.kvb";
  const StageBytes whole = StageBytes::Stage({StageBytes::Map(0, 20, 12, {StageBytes::Object(1, 10, 5)})});
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(whole.bytes.data()),
              static_cast<std::streamsize>(whole.bytes.size()));
  }
  // The temporary directory is registered as pack 0, so "stage/0_0.kvb" resolves to the file just
  // written.
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, root.string().c_str(), "");
  PackFileHandle* handle = PackFileSystem::Open("stage/0_0.kvb", true);
  ASSERT_NE(handle, nullptr);
  // The file is shrunk only after the handle is open, so fewer bytes can be read than the file
  // held when it was opened.
  fs::resize_file(file, whole.bytes.size() / 2);
  CStageModel model;
  model.value1 = 77;
  try {
    ParseStageFile(handle, model);
    ADD_FAILURE() << "a short read was parsed";
  } catch (const StageFileError& e) {
    EXPECT_EQ(e.kind(), StageFileError::ReadFailed);
    EXPECT_STREQ(e.what(), "read failed");
  }
  EXPECT_EQ(model.value1, 77);
  EXPECT_TRUE(model.maps.empty());
  PackFileSystem::RegisterPack(0, "", "");
  fs::remove_all(root);
}

TEST(StageFile, Utf8ToAnsi) {
  struct Case {
    std::string in, out;
  };
  // ASCII passes through unchanged; the third case is the same text and converted bytes that the
  // sample file's root checks use.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8", "\x83\x58\x83\x65\x81\x5B\x83\x57"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // the bytes of the text, NULs included
      {"\xff\xfe", "??"},  // bytes that are not UTF-8 become question marks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Utf8ToAnsi(c.in), c.out);
  }
}

}  // namespace
