// "KeyMap.ini": the file written from the defaults, hand-written variants read
// back, and round trips.
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "input/key_map.h"

namespace {

// Each test gets a fresh folder from mkdtemp. path_ names KeyMap.ini inside it, which exists only
// once Write or SaveKeyMapTo creates it.
class KeyMapFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a string
    // literal.
    char pattern[] = "/tmp/keymap_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/KeyMap.ini";
  }
  void TearDown() override {
    // The file is removed first because rmdir only removes an empty folder.
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  // Binary mode keeps the \r\n line ends byte for byte in both directions.
  void Write(const std::string& content) {
    std::ofstream out(path_, std::ios::binary);
    out << content;
  }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

// The exact bytes saved from DefaultKeyMap. They use CRLF line ends, PAD holds padIndex, and PAD_1
// to PAD_7 and KEY_1 to KEY_7 follow the action order, with 6 for help and 7 for minimap. No
// KEYBOARD line is written.
const char kDefaultFile[] =
    "[CONTROLLER]\r\nPAD=0\r\nPAD_1=0\r\nPAD_2=1\r\nPAD_3=2\r\nPAD_4=3\r\nPAD_5=6\r\n"
    "PAD_6=7\r\nPAD_7=8\r\nKEY_UP=200\r\nKEY_DOWN=208\r\nKEY_RIGHT=205\r\nKEY_LEFT=203\r\n"
    "KEY_1=44\r\nKEY_2=45\r\nKEY_3=46\r\nKEY_4=47\r\nKEY_5=30\r\nKEY_6=31\r\nKEY_7=57\r\n";

// Pad entries before ACTION_DECIDE and keyboardMode are left out of the comparison. ReadsAs checks
// keyboardMode on its own.
bool SameBindings(const KeyMapRecord& a, const KeyMapRecord& b) {
  return std::equal(std::begin(a.keys), std::end(a.keys), std::begin(b.keys)) &&
         std::equal(std::begin(a.padButtons) + ACTION_DECIDE, std::end(a.padButtons),
                    std::begin(b.padButtons) + ACTION_DECIDE) &&
         a.padIndex == b.padIndex;
}

// Used only in failure messages, to show two records side by side.
std::string Describe(const KeyMapRecord& m) {
  std::ostringstream s;
  s << "pad " << int(m.padIndex) << " kb " << int(m.keyboardMode) << " keys";
  for (uint8_t k : m.keys) s << ' ' << int(k);
  s << " buttons";
  for (int a = ACTION_DECIDE; a < ACTION_COUNT; ++a) s << ' ' << int(m.padButtons[a]);
  return s.str();
}

TEST_F(KeyMapFile, DefaultsAreWrittenByteForByte) {
  KeyMap = DefaultKeyMap();
  ASSERT_TRUE(SaveKeyMapTo(path_));
  const std::string bytes = Read();
  EXPECT_EQ(bytes, kDefaultFile);
  // The size and the zlib CRC-32 pin the same bytes a second time, so an edit to kDefaultFile
  // itself also fails the test.
  EXPECT_EQ(bytes.size(), 209u);
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()), 0x7DBCE216u);
}

// padIndex is written signed, as -1, while keys and pad buttons are written as unsigned bytes, as
// 255 and 200.
TEST_F(KeyMapFile, SignedPadAndUnsignedBytesWritten) {
  KeyMap = DefaultKeyMap();
  KeyMap.padIndex = -1;
  KeyMap.keys[ACTION_DECIDE] = 255;
  KeyMap.padButtons[ACTION_HELP] = 200;
  ASSERT_TRUE(SaveKeyMapTo(path_));
  const std::string bytes = Read();
  EXPECT_NE(bytes.find("\r\nPAD=-1\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nKEY_1=255\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nPAD_6=200\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("KEYBOARD"), std::string::npos);
}

TEST_F(KeyMapFile, ChangedBindingsSurviveSaveAndLoad) {
  struct Case {
    const char* name;
    std::function<void(KeyMapRecord&)> change;
  };
  const Case cases[] = {
      {"Defaults", [](KeyMapRecord&) {}},
      {"NextUnitAndHelp",
       [](KeyMapRecord& m) {
         m.keys[ACTION_NEXT_UNIT] = 16;
         m.keys[ACTION_HELP] = 17;
         m.padButtons[ACTION_NEXT_UNIT] = 9;
         m.padButtons[ACTION_HELP] = 10;
       }},
      {"MinimapAndHelpSwapped",
       [](KeyMapRecord& m) { std::swap(m.keys[ACTION_MINIMAP], m.keys[ACTION_HELP]); }},
      {"ArrowsRemapped",
       [](KeyMapRecord& m) {
         m.keys[ACTION_UP] = 17;
         m.keys[ACTION_LEFT] = 30;
         m.keys[ACTION_DOWN] = 31;
         m.keys[ACTION_RIGHT] = 32;
       }},
      {"NegativePad", [](KeyMapRecord& m) { m.padIndex = -1; }},
      {"PadTwo", [](KeyMapRecord& m) { m.padIndex = 2; }},
      {"ExtremeBytes",
       [](KeyMapRecord& m) {
         m.keys[ACTION_CANCEL] = 0;
         m.keys[ACTION_STATUS] = 255;
         m.padButtons[ACTION_CANCEL] = 255;
         m.padIndex = 127;
       }},
  };
  for (const Case& c : cases) {
    KeyMapRecord written = DefaultKeyMap();
    c.change(written);
    KeyMap = written;
    ASSERT_TRUE(SaveKeyMapTo(path_)) << c.name;
    // The record is cleared before loading, so every value compared must have come from the file
    // and not from the save just made.
    KeyMap = KeyMapRecord{};
    LoadKeyMapFrom(path_);
    EXPECT_TRUE(SameBindings(KeyMap, written))
        << c.name << ": " << Describe(KeyMap) << " vs " << Describe(written);
  }
}

// What a hand-written or damaged file reads as. No pad is connected in the
// tests, so every case ends keyboard-only.
struct VariantCase {
  const char* name;
  const char* content;  // null: no file at all
  std::function<void(KeyMapRecord&)> expect;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class KeyMapVariant : public KeyMapFile, public testing::WithParamInterface<VariantCase> {};

// Each case starts from the defaults with keyboardMode 1, because no pad is connected. Anything
// the file does not set must stay at its default, as the NoFile, EmptyFile and OtherSection cases
// show.
TEST_P(KeyMapVariant, ReadsAs) {
  const VariantCase& c = GetParam();
  if (c.content != nullptr) Write(c.content);
  KeyMap = KeyMapRecord{};
  LoadKeyMapFrom(path_);
  KeyMapRecord expected = DefaultKeyMap();
  expected.keyboardMode = 1;
  // The case applies only the fields its file changes. For example, HexValue's 0x2D reads as 45,
  // TrailingText stops at 16, FirstDuplicateWins keeps 16 over 17, and EmptyValueIsDefault leaves
  // the default in place.
  c.expect(expected);
  EXPECT_TRUE(SameBindings(KeyMap, expected)) << Describe(KeyMap) << "\nexpected " << Describe(expected);
  // SameBindings skips keyboardMode, so it is checked here. KeyboardZeroWithoutPad still ends at
  // 1.
  EXPECT_EQ(KeyMap.keyboardMode, expected.keyboardMode);
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyMapVariant,
    testing::Values(
        VariantCase{"NoFile", nullptr, [](KeyMapRecord&) {}},
        VariantCase{"EmptyFile", "", [](KeyMapRecord&) {}},
        VariantCase{"OtherSection", "[OTHER]\r\nKEY_1=10\r\nPAD=1\r\n", [](KeyMapRecord&) {}},
        VariantCase{"DefaultFile", kDefaultFile, [](KeyMapRecord&) {}},
        VariantCase{"OnlyOneKey", "[CONTROLLER]\r\nKEY_3=16\r\n",
                    [](KeyMapRecord& m) { m.keys[ACTION_STATUS] = 16; }},
        VariantCase{"ThreeHundredKeepsLowByte", "[CONTROLLER]\r\nKEY_UP=300\r\nPAD_1=257\r\n",
                    [](KeyMapRecord& m) {
                      // Values are cut to their low byte: 300 is 300 - 256 = 44 and 257 is 1. In
                      // the same way, PAD=255 in the next cases reads back as -1.
                      m.keys[ACTION_UP] = 44;
                      m.padButtons[ACTION_DECIDE] = 1;
                    }},
        VariantCase{"NegativePad", "[CONTROLLER]\r\nPAD=-1\r\n", [](KeyMapRecord& m) { m.padIndex = -1; }},
        VariantCase{"Pad255IsMinusOne", "[CONTROLLER]\r\nPAD=255\r\n", [](KeyMapRecord& m) { m.padIndex = -1; }},
        VariantCase{"PadThree", "[CONTROLLER]\r\nPAD=3\r\n", [](KeyMapRecord& m) { m.padIndex = 3; }},
        VariantCase{"KeyboardZeroWithoutPad", "[CONTROLLER]\r\nKEYBOARD=0\r\n", [](KeyMapRecord&) {}},
        VariantCase{"Signs", "[CONTROLLER]\r\nKEY_1=+45\r\nKEY_2=-1\r\n",
                    [](KeyMapRecord& m) {
                      // A leading + is accepted, and -1 keeps its low byte, 255.
                      m.keys[ACTION_DECIDE] = 45;
                      m.keys[ACTION_CANCEL] = 255;
                    }},
        VariantCase{"Blanks", "  [ CONTROLLER ]  \r\n  KEY_1  =  46  \r\n\tKEY_2\t=\t47\t\r\n",
                    [](KeyMapRecord& m) {
                      // Spaces and tabs around the section name, the key name, the = and the value
                      // are all skipped.
                      m.keys[ACTION_DECIDE] = 46;
                      m.keys[ACTION_CANCEL] = 47;
                    }},
        VariantCase{"HexValue", "[CONTROLLER]\r\nKEY_1=0x2D\r\n",
                    [](KeyMapRecord& m) { m.keys[ACTION_DECIDE] = 45; }},
        VariantCase{"TrailingText", "[CONTROLLER]\r\nKEY_1=16 ; Q\r\n",
                    [](KeyMapRecord& m) { m.keys[ACTION_DECIDE] = 16; }},
        VariantCase{"EmptyValueIsDefault", "[CONTROLLER]\r\nKEY_1=\r\n", [](KeyMapRecord&) {}},
        VariantCase{"LowerCaseNames", "[controller]\r\nkey_1=16\r\npad_6=12\r\n",
                    [](KeyMapRecord& m) {
                      // Section and key names match without regard to case.
                      m.keys[ACTION_DECIDE] = 16;
                      m.padButtons[ACTION_HELP] = 12;
                    }},
        VariantCase{"FirstDuplicateWins", "[CONTROLLER]\r\nKEY_1=16\r\nKEY_1=17\r\n",
                    [](KeyMapRecord& m) { m.keys[ACTION_DECIDE] = 16; }},
        VariantCase{"LfLineEnds", "[CONTROLLER]\nKEY_5=18\nPAD_5=4\n",
                    [](KeyMapRecord& m) {
                      // LF-only line ends read the same as CRLF.
                      m.keys[ACTION_NEXT_UNIT] = 18;
                      m.padButtons[ACTION_NEXT_UNIT] = 4;
                    }},
        VariantCase{"SixIsHelpSevenIsMinimap",
                    "[CONTROLLER]\r\nKEY_6=20\r\nKEY_7=21\r\nPAD_6=10\r\nPAD_7=11\r\n",
                    [](KeyMapRecord& m) {
                      // KEY_6 and PAD_6 bind help, while KEY_7 and PAD_7 bind minimap.
                      m.keys[ACTION_HELP] = 20;
                      m.keys[ACTION_MINIMAP] = 21;
                      m.padButtons[ACTION_HELP] = 10;
                      m.padButtons[ACTION_MINIMAP] = 11;
                    }},
        VariantCase{"RightAndLeftKeys", "[CONTROLLER]\r\nKEY_RIGHT=32\r\nKEY_LEFT=30\r\n",
                    [](KeyMapRecord& m) {
                      m.keys[ACTION_RIGHT] = 32;
                      m.keys[ACTION_LEFT] = 30;
                    }},
        VariantCase{"KeysInOtherSectionIgnored",
                    "[CONTROLLER]\r\nKEY_1=16\r\n[OTHER]\r\nKEY_2=17\r\n",
                    [](KeyMapRecord& m) { m.keys[ACTION_DECIDE] = 16; }}),
    [](const testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

// When the file cannot be opened, whether its parent is missing or the path is a folder,
// SaveKeyMapTo returns false. The missing parent is not created.
TEST_F(KeyMapFile, UnopenableFileWritesNothing) {
  KeyMap = DefaultKeyMap();
  EXPECT_FALSE(SaveKeyMapTo(dir_ + "/missing/KeyMap.ini"));
  EXPECT_FALSE(SaveKeyMapTo(dir_));  // a folder, not a file
  EXPECT_EQ(access((dir_ + "/missing").c_str(), F_OK), -1);
}

// Every ReadsAs case expecting keyboardMode 1 rests on this count being 0.
TEST(KeyMapPads, NoPadMeansKeyboardOnly) {
  EXPECT_EQ(CountConnectedPads(), 0);
}

}  // namespace
