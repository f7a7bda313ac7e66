// The title menu frame by frame: keys as pressed words through the scene's
// own update, with the sounds it plays and whether it ends the program.
#include <gtest/gtest.h>

#include <vector>

#include "save/system_data.h"
#include "screens/config_screen.h"
#include "screens/title_scene.h"
#include "title_fixture.h"

namespace {

using titletest::ScreenTest;

class TitleMenu : public ScreenTest {};

TEST_F(TitleMenu, PressedWordsMoveOpenOrEndAsTheMenuSays) {
  constexpr ButtonMask U = kButtonUp, D = kButtonDown, Dec = kButtonDecide;
  constexpr int32_t F = SE_TITLE_FOCUS, FD = SE_TITLE_FOCUSDECIDE;
  const struct Case {
    const char* what;
    int32_t cursor, frameCount;  // before the frame
    ButtonMask pressed;
    int32_t cursorAfter, modeAfter, frameCountAfter;
    std::vector<int32_t> sounds;
    bool exits;
  } cases[] = {
      {"down", 0, 10, D, 1, 0, 11, {F}, false},
      {"down from the last entry wraps", 4, 10, D, 0, 0, 11, {F}, false},
      {"up from the first entry wraps", 0, 10, U, 4, 0, 11, {F}, false},
      {"up and down together stay, sounding twice", 2, 10, U | D, 2, 0, 11, {F, F}, false},
      {"no key", 3, 10, 0, 3, 0, 11, {}, false},
      {"start opens the slots at once", 0, 0, Dec, 0, 1, 0, {FD}, false},
      {"resume does nothing", 1, 50, Dec, 1, 0, 51, {}, false},
      {"conversations do nothing", 3, 50, Dec, 3, 0, 51, {}, false},
      {"configuration waits for the third frame", 2, 1, Dec, 2, 0, 2, {}, false},
      {"configuration from the third frame", 2, 2, Dec, 2, 2, 0, {FD}, false},
      {"quit waits for the third frame", 4, 1, Dec, 4, 0, 2, {}, false},
      {"quit from the third frame", 4, 2, Dec, 4, 0, 3, {}, true},
      {"the move comes before the decide", 1, 10, D | Dec, 2, 2, 0, {F, FD}, false},
      {"wrap then decide quits", 0, 10, U | Dec, 4, 0, 11, {F}, true},
      {"the frame count stops", 0, 100000, 0, 0, 0, 100000, {}, false},
      {"and reaches its stop", 0, 99999, 0, 0, 0, 100000, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_TitleScene = TitleScene{};
    g_TitleScene.cursor = c.cursor;
    g_TitleScene.frameCount = c.frameCount;
    SystemData.slotChosen = 1;
    g_ConfigScreen.cursor = 3;
    Take();
    Press(c.pressed);
    UpdateTitleScene();
    EXPECT_EQ(g_TitleScene.cursor, c.cursorAfter);
    EXPECT_EQ(g_TitleScene.titleMode, c.modeAfter);
    EXPECT_EQ(g_TitleScene.frameCount, c.frameCountAfter);
    EXPECT_EQ(TakeSounds(), c.sounds);
    EXPECT_EQ(ExitRequested(), c.exits);
    if (c.modeAfter == TITLE_MODE_SLOT_SELECT) {
      EXPECT_EQ(SystemData.slotChosen, 0) << "the slot screen opens unchosen";
    }
    if (c.modeAfter == TITLE_MODE_CONFIG) {
      EXPECT_EQ(g_ConfigScreen.cursor, 0) << "the configuration opens on its first item";
    }
  }
}

// The decide that leaves the configuration screen through its back entry
// reaches the menu in the same frame, on the configuration entry, and must
// not open the screen again; decide opens it from the third frame on.
TEST_F(TitleMenu, LeavingTheConfigurationDoesNotReopenIt) {
  g_TitleScene = TitleScene{};
  g_TitleScene.cursor = 2;
  g_TitleScene.titleMode = TITLE_MODE_CONFIG;
  g_TitleScene.frameCount = 50;
  g_ConfigScreen.cursor = CONFIG_BACK;
  Press(kButtonDecide);
  UpdateTitleScene();
  EXPECT_EQ(g_TitleScene.titleMode, TITLE_MODE_MENU);
  EXPECT_EQ(g_TitleScene.cursor, 2);
  EXPECT_EQ(g_TitleScene.frameCount, 0);
  const int32_t modeAfterFrame[] = {TITLE_MODE_MENU, TITLE_MODE_MENU, TITLE_MODE_CONFIG};
  for (int32_t expected : modeAfterFrame) {
    UpdateTitleScene();  // decide held in the pressed word every frame
    EXPECT_EQ(g_TitleScene.titleMode, expected) << "frame count " << g_TitleScene.frameCount;
  }
}

TEST_F(TitleMenu, StartPutsTheSlotCursorBarsHomeAndKeepsTheSlotCursor) {
  g_TitleScene = TitleScene{};
  SystemData.slotCursor = 9;
  SystemData.slotShownX = SystemData.slotTargetX = 853;
  SystemData.slotShownY = SystemData.slotTargetY = 168;
  SystemData.slotFrameStyle = 3;
  SystemData.spareGlobalValue = 7;
  Press(kButtonDecide);
  UpdateTitleScene();
  EXPECT_EQ(SystemData.slotCursor, 9);
  EXPECT_EQ(SystemData.slotShownX, 74.0f);
  EXPECT_EQ(SystemData.slotTargetX, 74.0f);
  EXPECT_EQ(SystemData.slotShownY, 87.0f);
  EXPECT_EQ(SystemData.slotTargetY, 87.0f);
  EXPECT_EQ(SystemData.slotFrameStyle, 1);
  EXPECT_EQ(SystemData.spareGlobalValue, 0);
}

// The bar under the selected entry restarts faint after a move and is drawn
// brighter each frame: 50 in the frame after the move, full in the 22nd.
TEST_F(TitleMenu, HighlightFadesInAfterACursorMove) {
  g_TitleScene = TitleScene{};
  g_TitleScene.frameCount = 10;
  Press(kButtonDown);
  UpdateTitleScene();
  Press(0);
  std::vector<uint32_t> alphas;
  for (int frame = 1; frame <= 23; ++frame) {
    Take();
    UpdateTitleScene();
    for (const auto& q : QuadsOf(Take(), 4)) {
      if (q.src.y == 214) {
        alphas.push_back(q.color >> 24);
        titletest::ExpectRect(q.dst, 0, 290 + 51, 1280, 70);
      }
    }
  }
  ASSERT_EQ(alphas.size(), 23u);
  EXPECT_EQ(alphas[0], 50u);
  EXPECT_EQ(alphas[20], 250u);
  EXPECT_EQ(alphas[21], 255u);
  EXPECT_EQ(alphas[22], 255u);
}

// The menu picture's pieces only in the menu; the background and the bands in
// every mode, the background further back behind a sub-screen.
TEST_F(TitleMenu, MenuPiecesOnlyInTheMenuBackgroundAndBandsAlways) {
  for (int32_t mode : {TITLE_MODE_MENU, TITLE_MODE_SLOT_SELECT, TITLE_MODE_CONFIG,
                       TITLE_MODE_KEY_CONFIG}) {
    SCOPED_TRACE(mode);
    g_TitleScene = TitleScene{};
    g_TitleScene.titleMode = mode;
    g_TitleScene.frameCount = 10;
    SystemData.slotChosen = 0;
    Take();
    DrawTitleFrame();
    const auto calls = Take();
    const bool menu = mode == TITLE_MODE_MENU;
    EXPECT_EQ(QuadsOf(calls, 4).size(), menu ? 9u : 0u);  // bar, five entries, three pieces
    EXPECT_EQ(QuadsOf(calls, 2).size(), menu ? 1u : 0u);
    EXPECT_EQ(QuadsOf(calls, 3).size(), menu ? 1u : 0u);
    const auto background = QuadsOf(calls, 0);
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].z, menu ? 32767.0f : 32867.0f);
    EXPECT_EQ(QuadsOf(calls, kBandSpriteSlot).size(), 2u);  // top and lower band
  }
}

TEST_F(TitleMenu, CirclesTurnOppositeWaysEachFrame) {
  g_TitleScene = TitleScene{};
  for (int frame = 0; frame < 3; ++frame) {
    Take();
    DrawTitleFrame();
    const auto calls = Take();
    const auto outer = QuadsOf(calls, 3);
    const auto inner = QuadsOf(calls, 2);
    ASSERT_EQ(outer.size(), 1u);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(outer[0].angle & 0xFFFF, (14 * (frame + 1)) & 0xFFFF);
    EXPECT_EQ(inner[0].angle & 0xFFFF, (-22 * (frame + 1)) & 0xFFFF);
    titletest::ExpectRect(outer[0].dst, -54, 19, 728, 728);
  }
}

// The slot file is read 60 frames after the choice, once: the choice is
// taken back when the load starts.
TEST_F(TitleMenu, ChosenSlotLoadsOnTheSixtiethFrameOnce) {
  g_TitleScene = TitleScene{};
  g_TitleScene.titleMode = TITLE_MODE_SLOT_SELECT;
  SystemData.slotChosen = 1;
  g_TitleScene.frameCount = 0;
  for (int frame = 1; frame < 60; ++frame) {
    UpdateTitleScene();
    ASSERT_EQ(SystemData.slotChosen, 1) << "frame " << frame;
  }
  UpdateTitleScene();
  EXPECT_EQ(SystemData.slotChosen, 0);
}

}  // namespace
