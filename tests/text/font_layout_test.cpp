// Fixed-pitch layout, the code-to-index mapping and LFD parsing.
#include <iconv.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/font_sprite.h"
#include "text/lfd_builder.h"

namespace {

// A 20-pixel font on two sheets. Glyph x offsets differ so a test sees them.
LfdBuilder FixtureFont() {
  LfdBuilder b;
  b.fontSize = 20;
  b.sheets = {"font/sheet0", "font/sheet1"};
  // Each glyph is Add(code, sheet, x offset, left, top, width, height). The offsets 1, 2 and 3 let
  // a test tell from dst.x which glyph was placed.
  b.Add('A', 0, 1, 0, 0, 10, 20);
  b.Add('B', 0, 2, 10, 0, 10, 20);
  b.Add('C', 1, 0, 0, 20, 10, 20);
  b.Add('D', 1, 0, 10, 20, 10, 20);
  b.Add(0x82A0, 0, 3, 20, 0, 20, 20);  // hiragana a
  b.Add(0x889F, 1, 0, 40, 0, 20, 20);  // a kanji on the second sheet
  // Characters whose index a lead byte paired with the terminating NUL would
  // hit (0x8100 -> 0xBF, 0xE000 -> 0x9FBF): a cut string must not draw them.
  b.Add(0xBF, 0, 4, 60, 0, 10, 20);
  b.Add(0x9FBF, 0, 5, 70, 0, 20, 20);
  return b;
}

// One placed glyph reduced to its sheet and destination corner. Exact float equality works here
// because the expected positions are whole numbers after truncation.
struct Placed {
  int sheet;
  float x, y;
  bool operator==(const Placed& o) const { return sheet == o.sheet && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const Placed& p) {
  return os << "{sheet " << p.sheet << ", " << p.x << ", " << p.y << "}";
}

struct Layout {
  std::vector<Placed> glyphs;
  std::vector<CFontSprite2D::PlacedGlyph> full;
  // The x where LayoutFixedPitch leaves the pen after the last character, whether or not anything
  // was drawn.
  float pen;
};

Layout LayOut(CFontSprite2D& font, const char* text, int x, int y) {
  Layout out;
  // The callback runs once per drawn glyph, in string order. Characters without a glyph and
  // control codes add nothing to either list.
  out.pen = font.LayoutFixedPitch(text, x, y, [&](const CFontSprite2D::PlacedGlyph& g) {
    out.glyphs.push_back({g.sheet, g.dst.x, g.dst.y});
    out.full.push_back(g);
  });
  return out;
}

// EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function returning a value.
// A failed load still returns the font, so the test goes on and reports further.
std::unique_ptr<CFontSprite2D> Load(const LfdBuilder& b) {
  auto font = std::make_unique<CFontSprite2D>();
  const std::vector<uint8_t> bytes = b.Build();
  EXPECT_TRUE(font->LoadFromMemory(bytes.data(), bytes.size(), nullptr, 14));
  return font;
}

// ---------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  const char* text;
  int x, y, spacing;
  std::vector<Placed> glyphs;
  float pen;
};

// gtest prints a parameter through PrintTo. Printing just the name keeps failure messages and test
// names short.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class FixedPitchLayout : public testing::TestWithParam<LayoutCase> {};

// Worked case SpacingWidensPitch: spacing 4 makes the pitch 24 and the half step 12. 'A' lands at
// 0+1 and the pen moves to 12; the hiragana lands at 12+3 with the pen moving to 36; 'B' lands at
// 36+2 and the pen ends at 48.
TEST_P(FixedPitchLayout, PlacesGlyphs) {
  const LayoutCase& c = GetParam();
  auto font = Load(FixtureFont());
  // Begin sets the spacing that is added to the font size to give the pitch, so it is called
  // before laying out.
  font->Begin(c.spacing);
  const Layout out = LayOut(*font, c.text, c.x, c.y);
  // In TabIsFourPitches the tab moves the pen from 10 by 4 × 20 to 90, so 'B' sits at 92. In
  // BackspaceLeftOfStart each backspace takes a full pitch, 10 − 60 = −50, so 'B' sits at −48.
  EXPECT_EQ(out.glyphs, c.glyphs);
  // In CrLfMovesTwoLines the pen returns to the start x 10 and y moves 2 × 20 from 5 to 45. A lead
  // byte followed by the NUL advances one full pitch and ends the string: LeadByteAtEndEndsString
  // gives 10 + 20 = 30.
  EXPECT_FLOAT_EQ(out.pen, c.pen);
}

// Font size 20: full pitch 20, single-byte characters half of it.
INSTANTIATE_TEST_SUITE_P(
    Rules, FixedPitchLayout,
    testing::Values(
        LayoutCase{"Empty", "", 100, 50, 0, {}, 100},
        LayoutCase{"SingleThenDouble", "A\x82\xA0", 100, 50, 0, {{0, 101, 50}, {0, 113, 50}}, 130},
        // Pitch 15: the half steps 7.5 accumulate and each quad's x is truncated.
        LayoutCase{"OddPitchTruncates", "AAA", 0, 0, -5, {{0, 1, 0}, {0, 8, 0}, {0, 16, 0}}, 22.5f},
        LayoutCase{"SpaceIsHalfPitch", "A B", 0, 0, 0, {{0, 1, 0}, {0, 22, 0}}, 30},
        LayoutCase{"FullWidthSpaceWithoutGlyphIsFullPitch", "\x81\x40" "A", 0, 0, 0, {{0, 21, 0}}, 30},
        LayoutCase{"MissingSingleByteIsFullPitch", "AZB", 0, 0, 0, {{0, 1, 0}, {0, 32, 0}}, 40},
        LayoutCase{"CrLfMovesTwoLines", "AB\r\nCD", 10, 5, 0,
                   {{0, 11, 5}, {0, 22, 5}, {1, 10, 45}, {1, 20, 45}}, 30},
        LayoutCase{"LineStepIgnoresSpacing", "A\nB", 0, 0, 4, {{0, 1, 0}, {0, 2, 20}}, 12},
        LayoutCase{"SpacingWidensPitch", "A\x82\xA0" "B", 0, 0, 4, {{0, 1, 0}, {0, 15, 0}, {0, 38, 0}}, 48},
        LayoutCase{"TabIsFourPitches", "A\tB", 0, 0, 0, {{0, 1, 0}, {0, 92, 0}}, 100},
        LayoutCase{"BackspaceLeftOfStart", "A\b\b\bB", 0, 0, 0, {{0, 1, 0}, {0, -48, 0}}, -40},
        // -22.5 truncates toward zero to -22, not down to -23.
        LayoutCase{"NegativePenTruncatesTowardZero", "A\b\bB", 0, 0, -5, {{0, 1, 0}, {0, -20, 0}}, -15},
        LayoutCase{"SecondSheet", "\x88\x9F" "C", 0, 0, 0, {{1, 0, 0}, {1, 20, 0}}, 30},
        LayoutCase{"HalfWidthKatakanaIsHalfPitch", "\xBF" "A", 0, 0, 0, {{0, 4, 0}, {0, 11, 0}}, 20},
        LayoutCase{"CodeAboveTableHasNoGlyph", "\xFC\x4F" "A", 0, 0, 0, {{0, 21, 0}}, 30},
        LayoutCase{"FdIsALeadByte", "\xFD\x41" "A", 0, 0, 0, {{0, 21, 0}}, 30},
        LayoutCase{"ControlCodeWithoutGlyph", "\x01" "A", 0, 0, 0, {{0, 21, 0}}, 30},
        LayoutCase{"LeadByteAtEndEndsString", "A\x81", 0, 0, 0, {{0, 1, 0}}, 30},
        LayoutCase{"LoneLeadByteE0DrawsNothing", "\xE0", 0, 0, 0, {}, 20},
        LayoutCase{"LoneLeadByte81DrawsNothing", "\x81", 0, 0, 0, {}, 20}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// B's source is its sheet rectangle from Add, and each destination keeps the source size. The
// hiragana's x is the start 7, plus the half pitch 10 after 'B', plus its offset 3.
TEST(FixedPitchLayoutQuads, SourceAndDestinationRectangles) {
  auto font = Load(FixtureFont());
  font->Begin(0);
  const Layout out = LayOut(*font, "B\x82\xA0", 7, 9);
  ASSERT_EQ(out.full.size(), 2u);
  const auto& b = out.full[0];
  EXPECT_EQ(b.src.x, 10);
  EXPECT_EQ(b.src.y, 0);
  EXPECT_EQ(b.src.w, 10);
  EXPECT_EQ(b.src.h, 20);
  EXPECT_EQ(b.dst.w, 10);
  EXPECT_EQ(b.dst.h, 20);
  const auto& a = out.full[1];
  EXPECT_EQ(a.src.x, 20);
  EXPECT_EQ(a.dst.w, 20);
  EXPECT_EQ(a.dst.x, 7 + 10 + 3);
  EXPECT_EQ(a.dst.y, 9);
}

// Begin is not called here. A null text pointer gives no callback at all.
TEST(FixedPitchLayoutQuads, NullTextQueuesNothing) {
  auto font = Load(FixtureFont());
  EXPECT_TRUE(LayOut(*font, nullptr, 3, 4).glyphs.empty());
}

// Glyph data the layout forbids: the character counts as having no glyph.
struct BrokenGlyphCase {
  const char* name;
  std::function<void(LfdBuilder&)> breakIt;
};

void PrintTo(const BrokenGlyphCase& c, std::ostream* os) { *os << c.name; }

class BrokenGlyph : public testing::TestWithParam<BrokenGlyphCase> {};

TEST_P(BrokenGlyph, DrawsNothingAndAdvancesFullPitch) {
  // 'X' is added last, so glyphs.back() and index['X'] are its record, and breakIt spoils one
  // field of it.
  LfdBuilder b = FixtureFont();
  b.Add('X', 0, 0, 0, 0, 10, 20);
  // Each case makes the record invalid in one way: an index one past or far past the glyph list, a
  // sheet one past or far past the sheet count, left 30 beyond right 10, or top 40 below bottom
  // 20.
  GetParam().breakIt(b);
  auto font = Load(b);
  font->Begin(0);
  const Layout out = LayOut(*font, "XA", 0, 0);
  // A broken 'X' is skipped and advances a full pitch, 20, so 'A' lands at 20 + 1 = 21.
  EXPECT_EQ(out.glyphs, (std::vector<Placed>{{0, 21, 0}}));
}

INSTANTIATE_TEST_SUITE_P(
    Data, BrokenGlyph,
    testing::Values(
        BrokenGlyphCase{"IndexEntryEqualsGlyphCount",
                        [](LfdBuilder& b) { b.index['X'] = static_cast<uint16_t>(b.glyphs.size()); }},
        BrokenGlyphCase{"IndexEntryFarAbove", [](LfdBuilder& b) { b.index['X'] = 0xFFFE; }},
        BrokenGlyphCase{"SheetEqualsSheetCount", [](LfdBuilder& b) { b.glyphs.back().sheet = 2; }},
        BrokenGlyphCase{"SheetFarAbove", [](LfdBuilder& b) { b.glyphs.back().sheet = 255; }},
        BrokenGlyphCase{"RightLeftOfLeft", [](LfdBuilder& b) { b.glyphs.back().left = 30; }},
        BrokenGlyphCase{"BottomAboveTop", [](LfdBuilder& b) { b.glyphs.back().top = 40; }}),
    [](const testing::TestParamInfo<BrokenGlyphCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(CodeToIndex, KnownCodes) {
  struct Case {
    uint16_t code, index;
  };
  // Each pair is a code and its index. 0xFFFF means the code has no place in the table, as for
  // 0xFC4F just past the last valid 0xFC4E.
  const Case cases[] = {
      {0x0000, 0},     {0x0041, 65},    {0x00FF, 255},   {0x8041, 0},     {0x8140, 255},
      {0x82A0, 607},   {0x889F, 2142},  {0x9FFC, 8123},  {0x9FFF, 8126},  {0xE040, 8126},
      {0xC082, 0},     {0xEEFC, 11898}, {0xEEFF, 11901}, {0xEF00, 9437},  {0xF040, 9757},
      {0xFA40, 12317}, {0xFC4B, 12840}, {0xFC4E, 12843}, {0xFC4F, 0xFFFF}, {0xA000, 0xFFFF},
      {0x0100, 0xFFFF}, {0x8040, 0xFFFF}, {0xC081, 0xFFFF}, {0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFontSheet::CodeToIndex(c.code), c.index) << std::hex << c.code;
  }
}

// Every character of code page 932 (as the C library knows it) in the
// standard ranges has an index of its own within the table.
TEST(CodeToIndex, EveryCp932CharacterHasItsOwnIndex) {
  // iconv serves as the reference for which two-byte codes are real CP932 characters. Opening
  // returns (iconv_t)-1 when the library lacks the code page.
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  auto valid = [&cd](const std::string& bytes) {
    // Resets the conversion state, so a failed previous call cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2];
    size_t inLeft = bytes.size();
    std::memcpy(in, bytes.data(), inLeft);
    char* inPtr = in;
    char out[8];
    char* outPtr = out;
    size_t outLeft = sizeof(out);
    // A code counts only if iconv converts it without error and consumes both bytes.
    return iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  };
  std::set<uint16_t> seen;
  int count = 0;
  auto take = [&](uint16_t code) {
    const uint16_t index = CFontSheet::CodeToIndex(code);
    // ASSERT inside the lambda only returns from the lambda, so the loop carries on after a code
    // whose index is out of range.
    ASSERT_LT(index, kLfdIndexCount) << std::hex << code;
    // insert reports false in .second when an earlier code already took this index.
    EXPECT_TRUE(seen.insert(index).second) << "shared index for " << std::hex << code;
    ++count;
  };
  // Single bytes 0x00–0x7F and 0xA1–0xDF are taken without asking iconv.
  for (int b = 0; b < 0x80; ++b) take(static_cast<uint16_t>(b));
  for (int b = 0xA1; b <= 0xDF; ++b) take(static_cast<uint16_t>(b));
  const std::pair<int, int> ranges[] = {{0x8140, 0x9FFC}, {0xE040, 0xEEFC}, {0xFA40, 0xFC4B}};
  for (const auto& r : ranges) {
    for (int code = r.first; code <= r.second; ++code) {
      // The lead byte goes first, the order in which it appears in text.
      const std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      if (valid(bytes)) take(static_cast<uint16_t>(code));
    }
  }
  iconv_close(cd);
  // The lower bound guards against an iconv that refuses nearly everything, which would let the
  // uniqueness check pass on almost no codes.
  EXPECT_GT(count, 7000);
}

// ---------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedLfd : public testing::TestWithParam<RefusedCase> {};

// less must not exceed the size. The vector is taken by value, so the caller's bytes stay as they
// were.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t less) {
  v.resize(v.size() - less);
  return v;
}

std::vector<uint8_t> WithSheetName(const std::string& name) {
  LfdBuilder b = FixtureFont();
  b.sheets[1] = name;
  return b.Build();
}

// Loading first with size 24, unlike the builder default of 20, lets the test see whether a
// refused load overwrote any part of the font.
TEST_P(RefusedLfd, LeavesFontUnchanged) {
  LfdBuilder good = FixtureFont();
  good.fontSize = 24;
  auto font = Load(good);
  // HeaderOnly keeps exactly the 12 header bytes (magic 4, size 1, sheet count 1, two 16-bit
  // fields and the glyph count) and drops the index table. The name cases refuse a rooted path, a
  // drive prefix, or any '..' component with either separator.
  const std::vector<uint8_t> bad = GetParam().bytes();
  // ThirtyThreeSheets is refused while ThirtyTwoSheets loads below, so 32 is the most sheets a
  // file may name.
  EXPECT_FALSE(font->LoadFromMemory(bad.data(), bad.size(), nullptr, 14));
  EXPECT_EQ(font->GetFontSizeValue(), 24);
  EXPECT_EQ(font->GetSheetCount(), 2);
  EXPECT_EQ(font->GetGlyphCount(), static_cast<int>(good.glyphs.size()));
  EXPECT_NE(font->FindGlyph('A'), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedLfd,
    testing::Values(
        RefusedCase{"Empty", [] { return std::vector<uint8_t>{}; }},
        RefusedCase{"WrongMagic", [] { auto v = FixtureFont().Build(); v[2] = 'E'; return v; }},
        RefusedCase{"MagicWithoutNul", [] { auto v = FixtureFont().Build(); v[3] = 'X'; return v; }},
        RefusedCase{"HeaderOnly", [] { auto v = FixtureFont().Build(); v.resize(12); return v; }},
        RefusedCase{"CutInIndexTable", [] { auto v = FixtureFont().Build(); v.resize(kLfdNamesOffset - 1); return v; }},
        RefusedCase{"CutInSheetNames", [] { auto v = FixtureFont().Build(); v.resize(kLfdNamesOffset + 40); return v; }},
        RefusedCase{"CutInLastGlyph", [] { return Cut(FixtureFont().Build(), 1); }},
        RefusedCase{"GlyphCountAboveRecords", [] { LfdBuilder b = FixtureFont(); b.glyphCountOverride = static_cast<int>(b.glyphs.size()) + 1; return b.Build(); }},
        RefusedCase{"ThirtyThreeSheets", [] { LfdBuilder b = FixtureFont(); b.sheets.resize(33, "s"); return b.Build(); }},
        RefusedCase{"SheetCount255", [] { LfdBuilder b = FixtureFont(); b.sheetCountOverride = 255; b.sheets.resize(255, "s"); return b.Build(); }},
        RefusedCase{"AbsoluteSheetName", [] { return WithSheetName("/etc/passwd"); }},
        RefusedCase{"BackslashRootedSheetName", [] { return WithSheetName("\\font\\a"); }},
        RefusedCase{"DriveSheetName", [] { return WithSheetName("C:font"); }},
        RefusedCase{"DotDotSheetName", [] { return WithSheetName(".."); }},
        RefusedCase{"DotDotFirst", [] { return WithSheetName("../secret"); }},
        RefusedCase{"DotDotInside", [] { return WithSheetName("font/../../x"); }},
        RefusedCase{"DotDotBackslashes", [] { return WithSheetName("font\\..\\..\\x"); }},
        RefusedCase{"DotDotLast", [] { return WithSheetName("font/.."); }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

struct AcceptedCase {
  const char* name;
  std::function<LfdBuilder()> font;
  const char* picture1;  // picture name of sheet 1 when loaded with ".tga"
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedLfd : public testing::TestWithParam<AcceptedCase> {};

// The picture name is the sheet name with the extension appended. A null picture1 skips the check,
// for a font with no sheet 1.
TEST_P(AcceptedLfd, LoadsWithPictureNames) {
  const LfdBuilder b = GetParam().font();
  std::vector<uint8_t> bytes = b.Build();
  bytes.insert(bytes.end(), {1, 2, 3});  // trailing bytes are ignored
  CFontSprite2D font;
  // DotsInsideAName loads because '..' is refused only as a whole component. NameOfFull32Bytes
  // shows a name filling all 32 bytes coming back whole.
  ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size(), ".tga", 14));
  EXPECT_EQ(font.GetSheetCount(), static_cast<int>(b.sheets.size()));
  if (GetParam().picture1 != nullptr) {
    EXPECT_STREQ(font.GetSheetPictureName(1), GetParam().picture1);
  }
}

// Like WithSheetName but returns the builder, since AcceptedCase builds the bytes itself.
LfdBuilder WithName(const std::string& name) {
  LfdBuilder b = FixtureFont();
  b.sheets[1] = name;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AcceptedLfd,
    testing::Values(
        AcceptedCase{"PlainName", [] { return FixtureFont(); }, "font/sheet1.tga"},
        AcceptedCase{"DotsInsideAName", [] { return WithName("a..b/..c"); }, "a..b/..c.tga"},
        // 0x5C is the trail byte of this kanji, not a separator.
        AcceptedCase{"TrailByteBackslash", [] { return WithName("\x95\x5C.."); }, "\x95\x5C...tga"},
        AcceptedCase{"NameOfFull32Bytes", [] { return WithName(std::string(32, 'n')); },
                     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.tga"},
        AcceptedCase{"NoSheetsNoGlyphs", [] { LfdBuilder b; b.sheets.clear(); return b; }, nullptr},
        AcceptedCase{"ThirtyTwoSheets", [] { LfdBuilder b = FixtureFont(); b.sheets.resize(32, "s"); return b; }, "font/sheet1.tga"}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });

}  // namespace
