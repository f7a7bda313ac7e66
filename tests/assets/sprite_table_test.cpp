// Sprite slots: loading, reloading and drawing through a slot's batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/sprite_table.h"
#include "kit/recorder.h"

namespace {

// Every test starts with 160 slots and stdout captured for its whole run. TearDown reads the
// capture so it is closed even when a test never looks at it.
class SpriteSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    SpriteSlotCount = 160;
    ResizeSpriteTable();
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    ReleaseSpriteTable();
    testing::internal::GetCapturedStdout();
  }
};

// Loading a slot that already holds a sprite must first release the old sprite, then create
// exactly one new one with the vertex capacity passed (600). The second picture fails to load, as
// the message check shows, yet the slot still ends up with a sprite.
TEST_F(SpriteSlots, ASlotLoadedAgainReleasesWhatItHeld) {
  loadSpriteByIndex("img/map/map01.png", 15, 600);
  const LSPRITE first = SpriteTable[15].sprite;
  ASSERT_NE(first, nullptr);
  kit::StartRecording();
  loadSpriteByIndex("img/map/map02.png", 15, 600);
  const auto calls = kit::StopRecording();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "LunaSprite::Release");
  EXPECT_EQ(calls[0].object, first);
  size_t creates = 0;
  for (const auto& c : calls)
    if (c.op == "LunaSprite::Create") ++creates;
  EXPECT_EQ(creates, 1u);
  EXPECT_NE(SpriteTable[15].sprite, nullptr);
  EXPECT_EQ(LunaSprite::GetVertexCapacity(SpriteTable[15].sprite), 600u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("【loadSprite】 filename: img/map/map02.png\n\n【 ! loadSprite Failed】"),
            std::string::npos);
  // Reading the output ended the capture, and TearDown expects one to be active, so capture starts
  // again here.
  testing::internal::CaptureStdout();
}

TEST_F(SpriteSlots, SlotNumbersOutsideTheTableAreIgnored) {
  // -1, 160 (one past the last of 160 slots) and 100000 are all out of range. Loading and drawing
  // record no calls, and SlotSprite gives null.
  for (int32_t slot : {-1, 160, 100000}) {
    kit::StartRecording();
    loadSpriteByIndex("img/x.png", slot, 600);
    DrawSlotSpriteRotated(slot, LunaRect{0, 0, 8, 8}, 0, LunaRect{0, 0, 8, 8}, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_TRUE(kit::StopRecording().empty()) << slot;
    EXPECT_EQ(SlotSprite(slot), nullptr);
  }
}

// The rotated draw must pass angle, colour, z and both rectangles through unchanged to the slot's
// sprite. The angle 70000 is not reduced.
TEST_F(SpriteSlots, RotatedQuadGoesToTheSlotsBatch) {
  loadSpriteByIndex("img/system/title/titlecircle_i.png", 2, 300);
  kit::StartRecording();
  DrawSlotSpriteRotated(2, LunaRect{10, 20, 300, 300}, 500, LunaRect{0, 0, 256, 256}, 0x80FFFFFF,
                        70000, 0, 0);
  const auto calls = kit::StopRecording();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "LunaSprite::DrawQuadRotated");
  EXPECT_EQ(calls[0].object, SpriteTable[2].sprite);
  EXPECT_EQ(calls[0].angle, 70000);
  EXPECT_EQ(calls[0].color, 0x80FFFFFFu);
  EXPECT_EQ(calls[0].z, 500.0f);
  EXPECT_EQ(calls[0].dst.x, 10.0f);
  EXPECT_EQ(calls[0].src.w, 256.0f);
}

}  // namespace
