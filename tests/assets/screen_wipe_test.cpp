// The screen wipe: alphas, source and destination rectangles frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "assets/screen_wipe.h"
#include "assets/sprite_table.h"
#include "kit/recorder.h"

namespace {

struct Quad {
  LunaRect src;
  LunaRect dst;
  uint32_t alpha;
};

// Runs one DrawScreenWipe under the recorder and keeps only the DrawQuad calls, in the order they
// were queued. Each quad must target the given sprite at z 32767 with white RGB. The alpha is the
// top byte of the colour, so 0xF5FFFFFF gives 245.
std::vector<Quad> DrawOnce(LSPRITE sprite) {
  kit::StartRecording();
  DrawScreenWipe();
  std::vector<Quad> quads;
  for (const auto& c : kit::StopRecording()) {
    if (c.op != "LunaSprite::DrawQuad") continue;
    EXPECT_EQ(c.object, sprite);
    EXPECT_EQ(c.z, 32767.0f);
    EXPECT_EQ(c.color & 0xFFFFFFu, 0xFFFFFFu) << "always white";
    quads.push_back(Quad{c.src, c.dst, c.color >> 24});
  }
  return quads;
}

// Compares all four fields with exact float equality and no tolerance, so the expected values must
// match the drawn ones exactly.
void ExpectRect(const LunaRect& r, float x, float y, float w, float h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.w, w);
  EXPECT_EQ(r.h, h);
}

class ScreenWipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Grows the table to 160 slots only when it is smaller, so a table already large enough is not
    // rebuilt.
    if (SpriteTable.size() < 160) {
      SpriteSlotCount = 160;
      ResizeSpriteTable();
    }
    // The loader's console messages are captured and thrown away. The named picture does not
    // exist, yet the assertion below still requires the slot to hold a sprite after the load.
    testing::internal::CaptureStdout();
    loadSpriteByIndex("img/system/wipe_is_not_here.png", kWipeSpriteSlot, 1200);
    testing::internal::GetCapturedStdout();
    sprite_ = SpriteTable[kWipeSpriteSlot].sprite;
    ASSERT_NE(sprite_, nullptr);
  }
  // Releases the table with stdout captured, so its messages are dropped.
  void TearDown() override {
    testing::internal::CaptureStdout();
    ReleaseSpriteTable();
    testing::internal::GetCapturedStdout();
  }
  LSPRITE sprite_ = nullptr;
};

// For types 0 and 1 the alpha starts at 255 and falls by 10 each frame: frame 4 gives 255 - 40 =
// 215 and frame 25 gives 5. From frame 26 on, 255 - 260 would go negative, so it stays at 0. Only
// the 50x50 source differs between the two types.
TEST_F(ScreenWipeTest, UncoveringTypesFadeOutOverTwentySixFrames) {
  const struct {
    int frame;
    uint32_t alpha;
  } frames[] = {{1, 245}, {2, 235}, {3, 225}, {4, 215}, {25, 5}, {26, 0}, {27, 0}, {200, 0}};
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    StartScreenWipe(type);
    EXPECT_EQ(ScreenWipe.alpha, 255);
    int drawn = 0;
    for (const auto& f : frames) {
      std::vector<Quad> quads;
      // `drawn` carries over between checkpoints, so each checkpoint only draws the frames still
      // missing. For example, the jump to frame 200 runs 173 more draws, and `quads` keeps the
      // output of the last of them.
      while (drawn < f.frame) {
        quads = DrawOnce(sprite_);
        ++drawn;
      }
      SCOPED_TRACE(f.frame);
      ASSERT_EQ(quads.size(), 1u);
      EXPECT_EQ(quads[0].alpha, f.alpha);
      EXPECT_EQ(static_cast<uint32_t>(ScreenWipe.alpha), f.alpha);
      EXPECT_EQ(ScreenWipe.frame, f.frame);
      ExpectRect(quads[0].dst, 0, 0, 1280, 720);
      if (type == 0) ExpectRect(quads[0].src, 0, 0, 50, 50);
      else ExpectRect(quads[0].src, 400, 300, 50, 50);
    }
  }
}

// Type 7 queues two quads each frame. The cover rises by 10 per frame and reaches the 255 cap at
// frame 26. The solid quad stays at 0 through frame 10, then rises by 11 per frame: frame 25 gives
// 11 × 15 = 165, frame 33 gives 253, and frame 34 would give 264 but is capped at 255.
TEST_F(ScreenWipeTest, CoverFadesInThePictureThenTheSolidQuad) {
  const struct {
    int frame;
    uint32_t cover;
    uint32_t solid;
  } frames[] = {{1, 10, 0},   {10, 100, 0},   {11, 110, 11},  {12, 120, 22},  {25, 250, 165},
                {26, 255, 176}, {33, 255, 253}, {34, 255, 255}, {35, 255, 255}, {500, 255, 255}};
  StartScreenWipe(7);
  int drawn = 0;
  for (const auto& f : frames) {
    std::vector<Quad> quads;
    while (drawn < f.frame) {
      quads = DrawOnce(sprite_);
      ++drawn;
    }
    SCOPED_TRACE(f.frame);
    // Order matters: the cover quad from (0,600,400,300) comes first, then the solid quad, which
    // uses the same 50x50 source as type 1.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].alpha, f.cover);
    EXPECT_EQ(quads[1].alpha, f.solid);
    EXPECT_EQ(static_cast<uint32_t>(ScreenWipe.alpha), f.cover);
    ExpectRect(quads[0].src, 0, 600, 400, 300);
    ExpectRect(quads[0].dst, 0, 0, 1280, 720);
    ExpectRect(quads[1].src, 400, 300, 50, 50);
    ExpectRect(quads[1].dst, 0, 0, 1280, 720);
  }
}

TEST_F(ScreenWipeTest, ARestartBeginsAgainAndOtherTypesDrawNothing) {
  // Forty frames of type 7 leave the wipe past all its caps before the restart.
  StartScreenWipe(7);
  for (int i = 0; i < 40; ++i) DrawOnce(sprite_);
  // Restarting sets the frame counter back to 0, so the next draw is frame 1 of the new type
  // (alpha 245) rather than a continuation.
  StartScreenWipe(0);
  EXPECT_EQ(ScreenWipe.frame, 0);
  auto quads = DrawOnce(sprite_);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].alpha, 245u);

  // Types 2, 3 and -1 queue no quads at all.
  for (int type : {2, 3, -1}) {
    StartScreenWipe(type);
    EXPECT_TRUE(DrawOnce(sprite_).empty()) << type;
  }
}

TEST_F(ScreenWipeTest, AWipeLeftRunningForeverKeepsItsLastPicture) {
  StartScreenWipe(7);
  // These frames are drawn without the recorder, and only the final state after them is checked.
  for (int i = 0; i < 200000; ++i) DrawScreenWipe();  // nearly an hour of frames
  auto quads = DrawOnce(sprite_);
  ASSERT_EQ(quads.size(), 2u);
  // Both alphas stay at the 255 cap after a count far beyond their caps.
  EXPECT_EQ(quads[0].alpha, 255u);
  EXPECT_EQ(quads[1].alpha, 255u);
}

}  // namespace
