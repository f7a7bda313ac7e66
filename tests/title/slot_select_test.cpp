// The slot screen: the cursor rules, choosing and cancelling, the gliding
// cursor bars and what each panel shows.
#include <gtest/gtest.h>

#include <vector>

#include "assets/screen_wipe.h"
#include "save/system_data.h"
#include "screens/slot_select.h"
#include "screens/title_scene.h"
#include "title_fixture.h"

namespace {

using titletest::ScreenTest;

constexpr ButtonMask U = kButtonUp, D = kButtonDown, L = kButtonLeft, R = kButtonRight;

class SlotSelect : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitSystemData();
    g_TitleScene = TitleScene{};
    g_TitleScene.titleMode = TITLE_MODE_SLOT_SELECT;
  }
};

TEST_F(SlotSelect, CursorMovesDownTheColumnsAndOntoTheButtons) {
  const struct Case {
    int32_t cursor;
    ButtonMask keys;
    int32_t after;
    size_t sounds;
  } cases[] = {
      {0, D, 1, 1},   {3, D, 12, 1},  {7, D, 12, 1},   {11, D, 12, 1},  // the bottom leads to the left button
      {0, U, 0, 1},   {4, U, 3, 1},   {8, U, 7, 1},    {5, U, 4, 1},    // up stops at 0, else runs back a column
      {9, R, 1, 1},   {1, R, 5, 1},   {2, L, 10, 1},   {6, L, 2, 1},    // sideways wraps in the same row
      {12, U, 3, 1},  {13, U, 7, 1},  {12, R, 13, 1},  {13, R, 12, 1},  // the buttons
      {12, L, 13, 1}, {13, L, 12, 1}, {12, D, 12, 0},  {13, D, 13, 0},
      {12, R | L, 12, 2},  // along the buttons and back
      {5, U | D, 5, 2},                                                 // both: down, then up
      {3, D | R, 4, 2},    // the grid keys run together: down reaches 12, right wraps that to 4
      {1, L | R, 1, 2},    // right then left lands where it began
      {12, U | R, 3, 1},   // from a button, up leaves the row before right is read
      {0, 0, 0, 0},        {12, kButtonDecide | kButtonCancel, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " keys " << c.keys);
    SystemData.slotCursor = c.cursor;
    SystemData.slotChosen = 0;
    Take();
    Press(c.keys);
    MoveSlotCursor();
    EXPECT_EQ(SystemData.slotCursor, c.after);
    const std::vector<int32_t> sounds = TakeSounds();
    EXPECT_EQ(sounds.size(), c.sounds);
    for (int32_t s : sounds) EXPECT_EQ(s, SE_TITLE_FOCUS);
  }
}

TEST_F(SlotSelect, ChoosingASlotFreezesTheScreenUnderACoveringWipe) {
  SystemData.slotCursor = 6;
  g_TitleScene.frameCount = 40;
  Press(kButtonDecide);
  UpdateSlotSelect();
  EXPECT_EQ(SystemData.slotChosen, 1);
  EXPECT_EQ(SystemData.currentSlot, 6);
  EXPECT_EQ(SystemData.slotInUse, 1);
  EXPECT_EQ(SystemData.slotUsed[6], 1);
  EXPECT_EQ(g_TitleScene.frameCount, 0);
  EXPECT_EQ(ScreenWipe.type, 7);
  EXPECT_EQ(ScreenWipe.frame, 0);
  EXPECT_EQ(TakeSounds(), std::vector<int32_t>{SE_TITLE_FOCUSDECIDE});
  // From now on every key is ignored.
  for (ButtonMask keys : {U, D, L, R, ButtonMask(kButtonDecide), ButtonMask(kButtonCancel)}) {
    Press(keys);
    UpdateSlotSelect();
    EXPECT_EQ(SystemData.slotCursor, 6);
    EXPECT_EQ(g_TitleScene.titleMode, TITLE_MODE_SLOT_SELECT);
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{});
  }
}

TEST_F(SlotSelect, ButtonsCannotBeChosenAndCancelLeavesFromAnywhere) {
  for (int32_t cursor : {kSlotLeftButton, kSlotRightButton}) {
    SystemData.slotCursor = cursor;
    Press(kButtonDecide);
    UpdateSlotSelect();
    EXPECT_EQ(SystemData.slotChosen, 0);
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{});
    Press(kButtonCancel);
    UpdateSlotSelect();
    EXPECT_EQ(g_TitleScene.titleMode, TITLE_MODE_MENU);
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{SE_FOCUS_CANCEL});
    g_TitleScene.titleMode = TITLE_MODE_SLOT_SELECT;
  }
}

// A bar 100 pixels away moves 30, then 4 a frame from 70 down, 2 from 20 down
// and snaps within 5; the other axis glides on its own.
TEST_F(SlotSelect, CursorBarsGlideTowardTheSelection) {
  SystemData.slotCursor = 0;  // bars head for (73, 63)
  SystemData.slotShownX = 173;
  SystemData.slotShownY = 63;
  const float expected[] = {143, 139, 135, 131, 127, 123, 119, 115, 111, 107, 103,
                            99,  95,  91,  89,  87,  85,  83,  81,  79,  77,  73};
  for (float x : expected) {
    Take();
    DrawSlotSelect();
    EXPECT_EQ(SystemData.slotShownX, x);
    EXPECT_EQ(SystemData.slotShownY, 63.0f);
    const auto quads = QuadsOf(Take(), 14);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[1].dst.x, x) << "the vertical bar is drawn where it now is";
  }
  const struct {
    int32_t cursor;
    float x, y;
  } targets[] = {{0, 73, 63}, {5, 463, 168}, {10, 853, 273}, {3, 73, 378},
                 {kSlotLeftButton, 420, 510}, {kSlotRightButton, 808, 510}};
  for (const auto& t : targets) {
    SystemData.slotCursor = t.cursor;
    DrawSlotSelect();
    EXPECT_EQ(SystemData.slotTargetX, t.x) << t.cursor;
    EXPECT_EQ(SystemData.slotTargetY, t.y) << t.cursor;
  }
}

// Panel rows of the picture exist for the in-use values 0 to 3; a slot file
// may say anything, and other values show the nearest row.
TEST_F(SlotSelect, PanelRowFollowsTheSlotsInUseValueWithinThePicture) {
  const struct {
    int32_t used;
    float sourceY;
  } cases[] = {{0, 0}, {1, 93}, {2, 186}, {3, 279}, {4, 279}, {5, 279}, {1000000, 279}, {-1, 0}};
  for (const auto& c : cases) {
    SystemData.slotUsed[5] = c.used;
    Take();
    DrawSlotEntries();
    const auto quads = QuadsOf(Take(), 14);
    ASSERT_EQ(quads.size(), 12u + 1u + 12u);  // panels, cursor frame, numbers
    EXPECT_EQ(quads[5].src.y, c.sourceY) << c.used;
    titletest::ExpectRect(quads[5].dst, 477, 179, 327, 93);
  }
}

TEST_F(SlotSelect, CursorFrameOnlyOnASlotAndNumbersDownTheColumns) {
  SystemData.slotCursor = 9;
  DrawSlotEntries();
  auto quads = QuadsOf(Take(), 14);
  ASSERT_EQ(quads.size(), 25u);
  titletest::ExpectRect(quads[12].dst, 867 - 11, 179 - 14, 349, 114);
  titletest::ExpectRect(quads[12].src, 327, 114, 349, 114);
  titletest::ExpectRect(quads[13 + 7].src, 36, 533, 36, 49);  // slot 7 shows its number
  titletest::ExpectRect(quads[13 + 7].dst, 477 + 4, 389 + 40, 36, 49);
  SystemData.slotCursor = kSlotRightButton;
  DrawSlotEntries();
  EXPECT_EQ(QuadsOf(Take(), 14).size(), 24u);
}

}  // namespace
