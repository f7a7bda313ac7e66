// The font front end on a font file found through the pack-file lookup:
// creation, one batch per sheet, and the quads DrawString queues.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/recorder.h"
#include "text/font_sprite.h"
#include "text/lfd_builder.h"

namespace {

// Writes the fonts into a temporary folder that is the current directory,
// so the lookup's last step (the bare name) finds them.
class FontFrontEnd : public testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path. The old
  // working directory is kept so that TearDown can return to it before the folder is deleted.
  void SetUp() override {
    char pattern[] = "/tmp/font_front_end_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // A failed ASSERT between StartRecording and StopRecording leaves recording on. Stopping it
    // here keeps it from running on into the next test.
    if (kit::IsRecording()) kit::StopRecording();
    // The folder is left before it is removed, so the process never sits in a deleted directory.
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    // The single quotes keep the temporary path one shell word for rm.
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Binary mode writes the bytes unchanged. The name is relative, so the file lands in the
    // temporary folder that SetUp made current.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  // Three glyphs over two sheets: 'A' on sheet 0 with x offset 1, and 'C' and the two-byte code
  // 0x82A0 on sheet 1 with offsets 0 and 3. The latter is taken from x 20 of its sheet and is 20
  // wide.
  static LfdBuilder TwoSheets() {
    LfdBuilder b;
    b.fontSize = 20;
    b.sheets = {"sheet0", "sheet1"};
    b.Add('A', 0, 1, 0, 0, 10, 20);
    b.Add('C', 1, 0, 0, 20, 10, 20);
    b.Add(0x82A0, 1, 3, 20, 0, 20, 20);
    return b;
  }
  std::string dir_, oldCwd_;
};

// Keeps the recorded calls with the given op in their recorded order, so tests can index them by
// position.
std::vector<kit::RecordedCall> Only(const std::vector<kit::RecordedCall>& calls, const char* op) {
  std::vector<kit::RecordedCall> out;
  for (const auto& c : calls) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

TEST_F(FontFrontEnd, DrawStringQueuesOneQuadPerGlyphOnItsSheet) {
  Write("font_test.lfd", TwoSheets().Build());
  // The fourth argument shows up as each sheet sprite's vertex capacity, which is checked just
  // below.
  LFONTSPRITE font = LunaFontSprite::Create("font_test.lfd", ".tga", true, 1024, false, 14);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GetSheetCount(), 2);
  LSPRITE sheet0 = font->GetSheetSprite(0), sheet1 = font->GetSheetSprite(1);
  ASSERT_NE(sheet0, nullptr);
  ASSERT_NE(sheet1, nullptr);
  EXPECT_EQ(LunaSprite::GetVertexCapacity(sheet0), 1024u);

  kit::StartRecording();
  LunaFontSprite::Begin(font, 0);
  // The text is 'A', 'C', the two-byte code 0x82A0, a space and 'A'. The space has no glyph, so
  // four quads are expected, each placed at the pen plus its glyph's x offset.
  LunaFontSprite::DrawString(font, "AC\x82\xA0 A", 100, 40, 32767, 0x80FF0000);
  LunaFontSprite::End(font);
  LunaFontSprite::Render(font);
  const auto calls = kit::StopRecording();

  const auto strings = Only(calls, "LunaFontSprite::DrawString");
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0].text, "AC\x82\xA0 A");
  EXPECT_EQ(strings[0].object, font);

  const auto quads = Only(calls, "LunaSprite::DrawQuad");
  ASSERT_EQ(quads.size(), 4u);
  struct Want {
    LSPRITE sprite;
    float x, srcX, w;
  };
  // Pen: A at 100, C at 110, the hiragana at 120 (to 140), space to 150, A at 150.
  const Want want[] = {{sheet0, 101, 0, 10}, {sheet1, 110, 0, 10}, {sheet1, 123, 20, 20}, {sheet0, 151, 0, 10}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(quads[i].object, want[i].sprite) << i;
    EXPECT_EQ(quads[i].dst.x, want[i].x) << i;
    EXPECT_EQ(quads[i].dst.y, 40) << i;
    EXPECT_EQ(quads[i].dst.w, want[i].w) << i;
    EXPECT_EQ(quads[i].src.x, want[i].srcX) << i;
    EXPECT_EQ(quads[i].z, 32767) << i;
    EXPECT_EQ(quads[i].color, 0x80FF0000u) << i;
  }
  // Each quad is six vertices and each sheet received two quads: 2 × 6 = 12.
  EXPECT_EQ(LunaSprite::GetVertexCount(sheet0), 12u);
  EXPECT_EQ(LunaSprite::GetVertexCount(sheet1), 12u);

  // Every sheet batch is emptied, uploaded and rendered, sheet 0 first.
  for (const char* op : {"LunaSprite::Begin", "LunaSprite::End", "LunaSprite::Render"}) {
    // Begin, End and Render of the font are each passed on once to every sheet sprite, sheet 0
    // first.
    const auto each = Only(calls, op);
    ASSERT_EQ(each.size(), 2u) << op;
    EXPECT_EQ(each[0].object, sheet0) << op;
    EXPECT_EQ(each[1].object, sheet1) << op;
  }

  // The next frame's Begin empties the batches.
  LunaFontSprite::Begin(font, 0);
  // Begin of the font resets each sheet's vertex count, so the previous frame's 12 vertices are
  // gone.
  EXPECT_EQ(LunaSprite::GetVertexCount(sheet0), 0u);
  LunaFontSprite::Release(font);
}

// Three ways Create must fail: a file that is not there, a sheet name that climbs out of the
// folder with '..', and an image one byte short of its last glyph record.
TEST_F(FontFrontEnd, MissingOrRefusedFileGivesNullFont) {
  LfdBuilder outside = TwoSheets();
  outside.sheets[1] = "../../outside";
  Write("font_outside.lfd", outside.Build());
  std::vector<uint8_t> cut = TwoSheets().Build();
  cut.resize(cut.size() - 1);
  Write("font_cut.lfd", cut);
  for (const char* name : {"font_missing.lfd", "font_outside.lfd", "font_cut.lfd"}) {
    EXPECT_EQ(LunaFontSprite::Create(name, ".tga", true, 1024, false, 14), nullptr) << name;
  }
}

TEST_F(FontFrontEnd, NullFontDoesNothingButRecordsTheString) {
  kit::StartRecording();
  LunaFontSprite::Begin(nullptr, 0);
  LunaFontSprite::DrawString(nullptr, "A", 1, 2, 3, 4);
  LunaFontSprite::End(nullptr);
  LunaFontSprite::Render(nullptr);
  LunaFontSprite::Release(nullptr);
  const auto calls = kit::StopRecording();
  // Begin, End, Render and Release on a null font leave no recorded call. DrawString is still
  // recorded, with its text and a null object.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "LunaFontSprite::DrawString");
  EXPECT_EQ(calls[0].object, nullptr);
  EXPECT_EQ(calls[0].text, "A");
}

// A sheet batch of 1024 vertices takes 170 whole glyphs a frame; what does
// not fit is dropped, and the other sheet is not affected.
TEST_F(FontFrontEnd, FullSheetDropsFurtherGlyphs) {
  Write("font_test.lfd", TwoSheets().Build());
  LFONTSPRITE font = LunaFontSprite::Create("font_test.lfd", ".tga", true, 1024, false, 14);
  ASSERT_NE(font, nullptr);
  LSPRITE sheet0 = font->GetSheetSprite(0), sheet1 = font->GetSheetSprite(1);
  LunaFontSprite::Begin(font, 0);
  const std::string line(170, 'A');
  LunaFontSprite::DrawString(font, line.c_str(), 0, 0, 0, 0xFFFFFFFF);
  // 170 'A' glyphs at six vertices each fill 1020 of sheet 0's 1024 vertices.
  EXPECT_EQ(LunaSprite::GetVertexCount(sheet0), 1020u);
  LunaFontSprite::DrawString(font, "AAAAA", 0, 20, 0, 0xFFFFFFFF);
  // Only four vertices remain, fewer than one quad, so the count may not pass 1024.
  const uint32_t full = LunaSprite::GetVertexCount(sheet0);
  EXPECT_LE(full, 1024u);
  // 'A' finds sheet 0 full and is dropped, while 'C' lands on sheet 1 as one quad of six vertices.
  LunaFontSprite::DrawString(font, "AC", 0, 40, 0, 0xFFFFFFFF);
  EXPECT_EQ(LunaSprite::GetVertexCount(sheet0), full);
  EXPECT_EQ(LunaSprite::GetVertexCount(sheet1), 6u);
  LunaFontSprite::Release(font);
}

// A second reference keeps the font alive after one release.
TEST_F(FontFrontEnd, ReferenceCounted) {
  Write("font_test.lfd", TwoSheets().Build());
  LFONTSPRITE font = LunaFontSprite::Create("font_test.lfd", ".tga", true, 1024, false, 14);
  ASSERT_NE(font, nullptr);
  LunaFontSprite::AddRef(font);
  // AddRef raised the count to two, so this Release leaves the font alive and usable for the
  // drawing below.
  LunaFontSprite::Release(font);
  LunaFontSprite::Begin(font, 0);
  LunaFontSprite::DrawString(font, "A", 0, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(LunaSprite::GetVertexCount(font->GetSheetSprite(0)), 6u);
  LunaFontSprite::Release(font);
}

}  // namespace
