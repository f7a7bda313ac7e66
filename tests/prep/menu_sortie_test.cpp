// The preparation menu and the sortie selection, driven frame by frame
// through the screen's update with pressed-button words.
#include <algorithm>
#include <string>
#include <vector>

#include "assets/screen_wipe.h"
#include "battle/scene/battle_scene.h"
#include "frame/scene.h"
#include "prep_fixture.h"

namespace {

// Short names for the button bits, so each case line fits on one row; OR-ing them gives one
// frame's pressed word, as in kUp | kDown.
constexpr ButtonMask kUp = kButtonUp, kDown = kButtonDown, kLeft = kButtonLeft,
                     kRight = kButtonRight, kDecide = kButtonDecide, kCancel = kButtonCancel;

// Each test starts in the preparation scene and ends back in the title scene, so a test that
// switches to the battle does not leave that scene behind.
class PrepScreen : public PrepTest {
 protected:
  void SetUp() override {
    PrepTest::SetUp();
    CurrentScene = SCENE_PREPARATION;
  }
  void TearDown() override {
    CurrentScene = SCENE_TITLE;
    PrepTest::TearDown();
  }
  // Runs one frame of UpdatePrepScene with these buttons pressed this frame; Frame clears the
  // input words afterwards, so the next Step sees no key still held.
  void Step(ButtonMask pressed) { Frame(pressed, UpdatePrepScene); }

  // Deployed flags in roster order, so index i belongs to character i; the sortie test relies on
  // this when it flips expected[toggled] by character id.
  std::vector<int32_t> DeployedFlags() {
    std::vector<int32_t> flags;
    for (CPlayerCharacter* p : g_BattleField.players) flags.push_back(p->deployed);
    return flags;
  }
};

struct MenuCase {
  int32_t start;
  ButtonMask pressed;
  int32_t cursor;
  int32_t mode;
  int32_t scene;
};

// Traced cases: up from 0 wraps to 6 and down from 6 wraps to 0; up and down together leave 3
// where it was; decide on 0, 1 and 2 opens sortie, map and items, on 3 to 5 it stays in the menu,
// and on 6 it switches to the battle. Down plus decide from 5 reaches the battle, so the cursor
// moves before decide acts in the same frame.
TEST_F(PrepScreen, MenuMovesWrapsAndOpensItsEntries) {
  const MenuCase cases[] = {
      {0, kUp, 6, PREP_MENU, SCENE_PREPARATION},
      {6, kDown, 0, PREP_MENU, SCENE_PREPARATION},
      {3, kUp | kDown, 3, PREP_MENU, SCENE_PREPARATION},
      {0, kDecide, 0, PREP_SORTIE, SCENE_PREPARATION},
      {1, kDecide, 1, PREP_MAP, SCENE_PREPARATION},
      {2, kDecide, 2, PREP_ITEMS, SCENE_PREPARATION},
      {3, kDecide, 3, PREP_MENU, SCENE_PREPARATION},
      {4, kDecide, 4, PREP_MENU, SCENE_PREPARATION},
      {5, kDecide, 5, PREP_MENU, SCENE_PREPARATION},
      {6, kDecide, 6, PREP_MENU, SCENE_BATTLE},
      {5, kDown | kDecide, 6, PREP_MENU, SCENE_BATTLE},
      {2, kCancel, 2, PREP_MENU, SCENE_PREPARATION},
  };
  for (const MenuCase& c : cases) {
    // Each case starts from a fresh record and the preparation scene, so an earlier case's opened
    // mode or battle switch does not carry over.
    InitPrepScene();
    CurrentScene = SCENE_PREPARATION;
    g_PrepScene.menuCursor = c.start;
    // Whatever the menu does, it must leave every deployed flag as it was.
    const std::vector<int32_t> deployed = DeployedFlags();
    Step(c.pressed);
    SCOPED_TRACE("start " + std::to_string(c.start) + " pressed " + std::to_string(c.pressed));
    EXPECT_EQ(g_PrepScene.menuCursor, c.cursor);
    EXPECT_EQ(g_PrepScene.mode, c.mode);
    EXPECT_EQ(CurrentScene, c.scene);
    EXPECT_EQ(DeployedFlags(), deployed);
  }
}

struct SortieCase {
  const char* what;
  std::vector<int32_t> party;
  int32_t start;
  ButtonMask pressed;
  int32_t cursor;
  int32_t toggled;  // character whose deployed flag changes, -1 none
};

// Positions are party members in id order, so position 2 of {0, 1, 6} is character 6. Traced
// moves: right and left step by one and wrap; down from 1 goes to 3 with five members; down from 1
// of three and from 4 of five go to 0; up from 0 goes to the last. Decide never changes characters
// 0 and 1, and a cursor of 7 in a party of three becomes 0 with no button pressed.
TEST_F(PrepScreen, SortieCursorWrapsAndDecideTogglesAllButTheLeads) {
  const SortieCase cases[] = {
      {"down past the end wraps to 0", {0, 1, 6}, 1, kDown, 0, -1},
      {"up from 0 wraps to the last", {0, 1, 6}, 0, kUp, 2, -1},
      {"right moves one", {0, 1, 6}, 0, kRight, 1, -1},
      {"right from the last wraps", {0, 1, 6}, 2, kRight, 0, -1},
      {"left from 0 wraps", {0, 1, 6}, 0, kLeft, 2, -1},
      {"down and up together", {0, 1, 6}, 2, kDown | kUp, 2, -1},
      {"decide on position 2 is character 6", {0, 1, 6}, 2, kDecide, 2, 6},
      {"decide on a lead changes nothing", {0, 1, 6}, 0, kDecide, 0, -1},
      {"decide on the other lead changes nothing", {0, 1, 6}, 1, kDecide, 1, -1},
      {"two rows: down from the second row wraps", {0, 1, 6, 7, 8}, 4, kDown, 0, -1},
      {"two rows: down goes one row", {0, 1, 6, 7, 8}, 1, kDown, 3, -1},
      {"two rows: decide on the fifth", {0, 1, 6, 7, 8}, 4, kDecide, 4, 8},
      {"a party of one: up stays", {0}, 0, kUp, 0, -1},
      {"a party of one: right stays", {0}, 0, kRight, 0, -1},
      {"a party of one: decide does nothing", {0}, 0, kDecide, 0, -1},
      {"an empty list: up keeps the cursor on 0", {}, 0, kUp, 0, -1},
      {"an empty list: decide does nothing", {}, 0, kDecide, 0, -1},
      {"a stale cursor from a larger party wraps", {0, 1, 6}, 7, 0, 0, -1},
  };
  for (const SortieCase& c : cases) {
    SCOPED_TRACE(c.what);
    InitPrepScene();
    // SetParty({}) clears every inParty flag, so exactly the case's members are in the party.
    SetParty({});
    for (int32_t id : c.party) Player(id).inParty = 1;
    g_PrepScene.mode = PREP_SORTIE;
    g_PrepScene.sortieCursor = c.start;
    std::vector<int32_t> expected = DeployedFlags();
    // XOR with 1 flips a 0 or 1 flag; decide on a flag above 1 is checked in its own test.
    if (c.toggled >= 0) expected[static_cast<size_t>(c.toggled)] ^= 1;
    const std::vector<std::string> drawn = Record([&] { Step(c.pressed); });
    EXPECT_EQ(g_PrepScene.sortieCursor, c.cursor);
    EXPECT_EQ(DeployedFlags(), expected);
    EXPECT_EQ(g_PrepScene.mode, PREP_SORTIE);
    // The status screen (its panel from slot 38) shows only for a position
    // that exists when the frame draws.
    const bool statusShown = std::any_of(drawn.begin(), drawn.end(), [](const std::string& l) {
      // rfind with position 0 tests whether the drawn line starts with this prefix.
      return l.rfind("Q38 (0,0,220,720)", 0) == 0;
    });
    // This uses the start cursor, not the resulting one: a stale 7 in a party of three draws no
    // status panel even though the cursor ends on 0.
    const bool positionExists = c.start >= 0 && c.start < static_cast<int32_t>(c.party.size());
    EXPECT_EQ(statusShown, positionExists);
  }
}

// Decide turns any non-zero flag into 0, so 2 becomes 0 rather than 3, and a second decide gives
// 1; cancel keeps the sortie cursor for the next visit.
TEST_F(PrepScreen, SortieDecideClearsAnyNonZeroFlagAndCancelReturnsToTheMenu) {
  SetParty({0, 1, 6});
  Player(6).deployed = 2;
  g_PrepScene.mode = PREP_SORTIE;
  g_PrepScene.sortieCursor = 2;
  Step(kDecide);
  EXPECT_EQ(Player(6).deployed, 0);
  Step(kDecide);
  EXPECT_EQ(Player(6).deployed, 1);
  Step(kCancel);
  EXPECT_EQ(g_PrepScene.mode, PREP_MENU);
  EXPECT_EQ(g_PrepScene.sortieCursor, 2);
}

TEST_F(PrepScreen, SortieListShowsNamesAndBadgesByDeployedFlag) {
  SetParty({0, 1, 6, 7});
  Player(6).deployed = 0;
  Player(7).deployed = 3;
  // Position 3 is under the cursor and carries flag 3; its badge comes from source y 60 where the
  // others use 34.
  g_PrepScene.sortieCursor = 3;
  const std::vector<std::string> drawn = Record(DrawSortieSelect);
  std::vector<std::string> badges;
  for (const std::string& l : drawn) {
    // Badges are 42 x 26 pieces of slot 17 (the help pointer of the status
    // screen comes from the same column).
    if (l.rfind("Q17 (1966,", 0) == 0 && l.find(",42,26)->") != std::string::npos) {
      badges.push_back(l);
    }
  }
  // Positions 0 and 1 on the first row, 2 and 3 on the second; character 6
  // is not deployed and has no badge.
  const std::vector<std::string> expected = {
      "Q17 (1966,34,42,26)->(230,166,42,26) z32772 FFFFFFFF",
      "Q17 (1966,34,42,26)->(430,166,42,26) z32772 FFFFFFFF",
      "Q17 (1966,60,42,26)->(430,208,42,26) z32772 FFFFFFFF",
  };
  EXPECT_EQ(badges, expected);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(),
                      "Q17 (1766,280,153,39)->(460,202,153,39) z32772 FFFFFFFF"),
            drawn.end());
  // A name is drawn even when its character is not deployed: character 6 has no badge but its name
  // appears on the second row.
  const std::string name6 = "T'" + Player(6).name + "' (280,208) z32767 FF000000";
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), name6), drawn.end());
}

TEST_F(PrepScreen, FrameCounterWrapsAtAMillion) {
  // 999998 steps to 999999, then to 0, so the counter stays below a million.
  g_PrepScene.frameCounter = 999998;
  Step(0);
  EXPECT_EQ(g_PrepScene.frameCounter, 999999);
  Step(0);
  EXPECT_EQ(g_PrepScene.frameCounter, 0);
}

// The screen opens under the slot screen's covering wipe, with the party of
// a slot file and no stage: its first frame sets the battle up (which also
// uncovers the screen), later frames leave the battle alone, and leaving
// for the battle makes the next opening set it up again.
TEST_F(PrepScreen, OpeningSetsTheBattleUpOnceAndUncoversTheScreen) {
  StartScreenWipe(7);
  // The phase is set to PHASE_STATUS before a frame, so a battle set-up shows as
  // PHASE_PLAYER_START afterwards.
  g_BattleScene.phase = PHASE_STATUS;
  Step(0);
  EXPECT_EQ(ScreenWipe.type, 1);
  EXPECT_EQ(g_BattleScene.phase, PHASE_PLAYER_START);

  g_BattleScene.phase = PHASE_STATUS;
  Step(0);
  EXPECT_EQ(g_BattleScene.phase, PHASE_STATUS);

  g_PrepScene.menuCursor = 6;
  Step(kDecide);
  EXPECT_EQ(CurrentScene, SCENE_BATTLE);
  EXPECT_EQ(g_BattleScene.phase, PHASE_STATUS);  // the switch itself changes nothing else

  // Returning to the preparation scene triggers the set-up again on its first frame.
  CurrentScene = SCENE_PREPARATION;
  Step(0);
  EXPECT_EQ(g_BattleScene.phase, PHASE_PLAYER_START);
}

// The reset that returns the screen to its menu, and what it keeps.
TEST_F(PrepScreen, ResetReturnsToTheMenuAndKeepsTheSortieCursor) {
  // Every field is first given a value away from its start, so each check shows the reset's work;
  // the sortie and partner cursors keep 2 and 5.
  PrepScene& s = g_PrepScene;
  s.mode = PREP_MAP;
  s.menuCursor = 4;
  s.itemMode = ITEM_BAG_LIST;
  s.unitCursor = 3;
  s.itemCursor = 2;
  s.listY = 380;
  s.listAlpha = 255;
  s.bagTab = 4;
  s.holdCounter = 9;
  s.repeatDelay = 1;
  s.tabTop[1] = 3;
  s.tabCursors[1] = BagTabCursor{5, 4};
  s.sortieCursor = 2;
  s.partnerCursor = 5;
  ResetPrepScene();
  EXPECT_EQ(s.mode, PREP_MENU);
  EXPECT_EQ(s.menuCursor, 0);
  EXPECT_EQ(s.itemMode, ITEM_CHOOSE_UNIT);
  EXPECT_EQ(s.unitCursor, 0);
  EXPECT_EQ(s.itemCursor, 0);
  EXPECT_EQ(s.listY, 720.0f);
  EXPECT_EQ(s.listAlpha, 0);
  EXPECT_EQ(s.bagTab, 0);
  EXPECT_EQ(s.holdCounter, 0);
  EXPECT_EQ(s.repeatDelay, 10);
  EXPECT_EQ(s.tabTop[1], 0);
  EXPECT_EQ(s.tabCursors[1].position, 0);
  EXPECT_EQ(s.sortieCursor, 2);
  EXPECT_EQ(s.partnerCursor, 5);
}

}  // namespace
