// The phase machine stepped frame by frame: the same-frame fall-through, the
// per-frame order seen through its effects, the turn's end, the end states
// and the start of a battle.
#include <string>
#include <vector>

#include "assets/music.h"
#include "assets/screen_wipe.h"
#include "battle/combat/combat_exchange.h"
#include "battle/field/trap.h"
#include "frame/scene.h"
#include "recording_music.h"
#include "scene_fixture.h"

namespace {

class PhaseMachine : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Deploy(0, 5, 5);
    Deploy(1, 3, 3);
    AddEnemy(15, 10);
    g_CombatExchange.unit2Id = 0;
  }
};

// Phases 1 to 4 and 6 go straight on with the phase they enter from 6
// onward; other entries wait for the next frame.
TEST_F(PhaseMachine, SameFrameFallThrough) {
  // Grits carries a bear trap, so its menu offers the trap command first.
  AddPartyItem(g_ItemStore, 1);  // index 0: the placeholder no unit carries
  Player(0).AddItem(AddPartyItem(g_ItemStore, 100));
  const struct Case {
    const char* what;
    int phase;
    int phaseFrame;
    int menuFrame;
    int cursorX, cursorY;
    ButtonMask key;
    int phaseAfter;
  } cases[] = {
      {"walk ends: the menu opens and runs", PHASE_MOVE, 5, 0, 5, 5, 0, PHASE_COMMAND},
      {"a command opens the forecast, which runs", PHASE_COMMAND, 5, 5, 5, 5, kButtonDecide,
       PHASE_FORECAST},
      {"decide on an empty cell: the system menu opens and runs", PHASE_FREE_CURSOR, 5, 0, 8, 8,
       kButtonDecide, PHASE_SYSTEM_MENU},
      {"decide on a unit: path input waits", PHASE_FREE_CURSOR, 5, 0, 5, 5, kButtonDecide,
       PHASE_PATH_INPUT},
      {"banner over: the free cursor waits", PHASE_PLAYER_BANNER, 89, 0, 8, 8, kButtonDecide,
       PHASE_FREE_CURSOR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_BattleScene = BattleScene();
    g_BattleScene.phase = c.phase;
    g_BattleScene.phaseFrame = c.phaseFrame;
    // Left over from an earlier visit to the system menu.
    g_BattleScene.menuCursor = 3;
    g_BattleScene.confirmOpen = 1;
    g_MapCursor = MapCursor();
    PutCursor(c.cursorX, c.cursorY);
    Player(0).menuFrame = c.menuFrame;
    Player(0).commandCursor = 0;
    Player(0).commandCount = 0;
    g_HelpCursor.pointerX = 0;
    g_CombatExchange.trapSlot = -1;
    g_CombatExchange.unit2.trapItemName.clear();
    Keys(0);
    Frame(c.key);
    EXPECT_EQ(g_BattleScene.phase, c.phaseAfter);
    switch (c.phaseAfter) {
      case PHASE_COMMAND:
        EXPECT_EQ(Player(0).menuFrame, 1) << "the menu's first frame ran";
        EXPECT_GE(Player(0).commandCount, 1) << "the command list was built";
        break;
      case PHASE_FORECAST:
        EXPECT_EQ(g_CombatExchange.trapSlot, 0) << "the forecast's first frame filled the record";
        EXPECT_FALSE(g_CombatExchange.unit2.trapItemName.empty());
        EXPECT_TRUE(g_BattleField.traps.empty()) << "the decide that opened it does not confirm it";
        break;
      case PHASE_SYSTEM_MENU:
        EXPECT_EQ(g_HelpCursor.pointerX, 10) << "the system menu's first frame ran";
        EXPECT_EQ(g_BattleScene.menuCursor, 0) << "it opens on its first entry";
        EXPECT_EQ(g_BattleScene.confirmOpen, 0) << "with no yes/no box";
        break;
      default:
        EXPECT_EQ(g_MapCursor.pathLength, 0);
        EXPECT_EQ(g_HelpCursor.pointerX, 0) << "nothing else ran";
        break;
    }
  }
}

// The unit chosen in the free cursor is the one that walks the path and
// whose command menu opens, also when it is not the first of the list.
TEST_F(PhaseMachine, ChosenUnitWalksAndGetsTheMenu) {
  for (int32_t id : {0, 1}) {
    Player(id).menuFrame = 0;
    Player(id).commandCount = 0;
  }
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  PutCursor(3, 3);
  Frame(kButtonDecide);
  ASSERT_EQ(g_BattleScene.phase, PHASE_PATH_INPUT);
  EXPECT_EQ(g_CombatExchange.unit2Id, 1);
  Frame();
  Frame(kButtonRight);
  Frame();
  Frame(kButtonDecide);
  for (int i = 0; i < 20 && g_BattleScene.phase != PHASE_COMMAND; ++i) Frame();
  ASSERT_EQ(g_BattleScene.phase, PHASE_COMMAND);
  EXPECT_EQ(Player(1).cellX, 4);
  EXPECT_EQ(Player(1).cellY, 3);
  EXPECT_GE(Player(1).menuFrame, 1);
  EXPECT_GE(Player(1).commandCount, 1);
  EXPECT_EQ(Player(0).cellX, 5);
  EXPECT_EQ(Player(0).cellY, 5);
  EXPECT_EQ(Player(0).menuFrame, 0);
  EXPECT_EQ(Player(0).commandCount, 0);
}

TEST_F(PhaseMachine, StatusWindowClosesOnlyOnCancelOrStatus) {
  const struct Case {
    ButtonMask key;
    int phase;
  } cases[] = {
      {kButtonDecide, PHASE_STATUS}, {kButtonNextUnit, PHASE_STATUS}, {kButtonDown, PHASE_STATUS},
      {kButtonCancel, PHASE_FREE_CURSOR}, {kButtonStatus, PHASE_FREE_CURSOR},
  };
  for (const Case& c : cases) {
    g_BattleScene.phase = PHASE_STATUS;
    g_HelpCursor.index = 7;
    Keys(0);
    Frame(c.key);
    EXPECT_EQ(g_BattleScene.phase, c.phase) << c.key;
    EXPECT_EQ(g_HelpCursor.index, c.phase == PHASE_STATUS ? 7 : 0) << c.key;
  }
}

// Each frame rebuilds the grids before the phase's work: an enemy that
// stepped beside the cursor since the last frame already blocks the path.
TEST_F(PhaseMachine, GridsAreRebuiltBeforeThePhaseWork) {
  RebuildOccupancyGrids(g_BattleField);
  g_BattleScene.phase = PHASE_PATH_INPUT;
  PutCursor(5, 5);
  g_MapCursor.pathStartX = g_MapCursor.pathStartY = 5;
  g_MapCursor.movePoints = 3;
  SetGridPosition(g_BattleField.enemies[0], 6, 5);
  Keys(0);
  Frame(kButtonRight);
  EXPECT_EQ(g_MapCursor.cursorX, 5);
  EXPECT_EQ(g_MapCursor.pathLength, 0);
}

// Traps run before the phase's work: a pitfall under a player at the start
// of a player phase ends its action and skips the banner; the player-phase
// set-up never runs.
TEST_F(PhaseMachine, PitfallAtPhaseStartSkipsTheBanner) {
  SystemData.bgmVolume = 70;
  SystemData.bannerBgmVolume = 0;
  StartBattle();
  PlaceTrapAtCell(5, 5, g_BattleField, kTrapKindPitfall);
  Frame();
  EXPECT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);
  EXPECT_EQ(Player(0).acted, kActedDone);
  EXPECT_EQ(g_PhaseBanner.bandX, 0.0f) << "the banner was never set up";
  EXPECT_EQ(SystemData.bannerBgmVolume, 70) << "the enemy banner still has a volume to go back to";
}

// A new battle starts with every character free and alive, whatever the
// last battle left, and with the cursor and camera on the first player.
TEST_F(PhaseMachine, StartBattleClearsWhatTheLastBattleLeft) {
  Player(0).status = kStatusPitfall;
  Player(1).dead = 1;
  Player(6).spareStatus = 3;
  g_BattleScene.phase = PHASE_GAME_OVER;
  g_BattleScene.leaving = 1;
  g_BattleScene.menuCursor = 3;
  StartBattle();
  EXPECT_EQ(Player(0).status, kStatusFree);
  EXPECT_EQ(Player(1).dead, 0);
  EXPECT_EQ(Player(6).spareStatus, 0);
  EXPECT_EQ(g_BattleScene.phase, PHASE_PLAYER_START);
  EXPECT_EQ(g_BattleScene.leaving, 0);
  EXPECT_EQ(g_BattleScene.menuCursor, 0);
  EXPECT_EQ(g_MapCursor.cursorX, 5);
  EXPECT_EQ(g_MapCursor.cursorY, 5);
  EXPECT_FLOAT_EQ(g_BattleCamera.cameraX, 300.0f - 400.0f);
  EXPECT_FLOAT_EQ(g_BattleCamera.cameraY, 300.0f - 360.0f);
}

// A battle opens with a wipe that follows on from the one before it (the
// slot screen's closing wipe, type 7, is followed by type 1; anything else by
// type 0), and keeps the battle music that already plays.
TEST_F(PhaseMachine, StartBattleUncoversTheScreenAndKeepsPlayingMusic) {
  RecordingMusic music;
  SoundPlayer* const realPlayer = MusicPlayer;
  const int32_t realBgm = CurrentBgm;
  MusicPlayer = &music;
  CurrentBgm = 4;
  const struct Case {
    int32_t typeBefore, typeAfter;
  } cases[] = {{7, 1}, {0, 0}, {1, 0}, {5, 0}};
  for (const Case& c : cases) {
    ScreenWipe.type = c.typeBefore;
    ScreenWipe.frame = 40;
    ScreenWipe.alpha = 0;
    StartBattle();
    EXPECT_EQ(ScreenWipe.type, c.typeAfter) << c.typeBefore;
    EXPECT_EQ(ScreenWipe.frame, 0);
    EXPECT_EQ(ScreenWipe.alpha, 255);
  }
  MusicPlayer = realPlayer;
  CurrentBgm = realBgm;
  EXPECT_TRUE(music.calls.empty()) << "the battle track was not restarted";
}

// The end of the enemy phase: 14 and 15 lead back to a player phase, whose
// start puts the cursor on the first player and shows the banner.
TEST_F(PhaseMachine, EnemyPhaseEndsInTheNextPlayerPhase) {
  g_BattleScene.phase = PHASE_ENEMY_END;
  PutCursor(9, 9);
  const int expected[] = {PHASE_ENEMY_END2, PHASE_PLAYER_START, PHASE_PLAYER_BANNER};
  for (int phase : expected) {
    Frame();
    EXPECT_EQ(g_BattleScene.phase, phase);
  }
  EXPECT_EQ(g_MapCursor.cursorX, 5);
  EXPECT_FLOAT_EQ(g_PhaseBanner.bandX, 1280.0f - 60.0f) << "set up, and drawn once";
}

// The enemy phase's start readies the players (a pitfall keeps its unit
// done), hides the enemies' ranges and sets the enemy banner up.
TEST_F(PhaseMachine, EnemyPhaseStart) {
  Player(0).acted = kActedDone;
  Player(1).acted = kActedDone;
  Player(1).status = kStatusPitfall;
  g_BattleField.enemies[0]->rangeShown = 1;
  g_PhaseBanner.outerAngle = 1234;
  g_BattleScene.phase = PHASE_ENEMY_START;
  Frame();
  EXPECT_EQ(g_BattleScene.phase, PHASE_ENEMY_BANNER);
  EXPECT_EQ(Player(0).acted, kActedReady);
  EXPECT_EQ(Player(1).acted, kActedDone);
  EXPECT_EQ(g_BattleField.enemies[0]->rangeShown, 0);
  EXPECT_FLOAT_EQ(g_PhaseBanner.bandX, -800.0f + 60.0f) << "drawn once already";
  EXPECT_EQ(g_PhaseBanner.outerAngle, 1234 + 250);
}

// The enemy banner lowers the music from, and brings it back to, the volume
// the last player banner stored, whatever the setting says by then.
TEST_F(PhaseMachine, EnemyBannerDipsFromTheVolumeThePlayerBannerStored) {
  RecordingMusic music;
  SoundPlayer* const realPlayer = MusicPlayer;
  MusicPlayer = &music;
  SystemData.bgmVolume = 80;
  g_BattleScene.phase = PHASE_PLAYER_BANNER;
  Frame();
  EXPECT_EQ(SystemData.bannerBgmVolume, 80);
  SystemData.bgmVolume = 20;
  music.calls.clear();
  g_BattleScene.phase = PHASE_ENEMY_BANNER;
  g_BattleScene.phaseFrame = 0;
  while (g_BattleScene.phase == PHASE_ENEMY_BANNER && g_BattleScene.phaseFrame < 200) Frame();
  MusicPlayer = realPlayer;
  EXPECT_EQ(g_BattleScene.phase, PHASE_ENEMY_TURN);
  ASSERT_EQ(music.calls.size(), 2u);
  EXPECT_FLOAT_EQ(music.calls[0].seconds, 0.3f);
  EXPECT_FLOAT_EQ(music.calls[0].target, 0.5f);
  EXPECT_FLOAT_EQ(music.calls[1].seconds, 0.5f);
  EXPECT_FLOAT_EQ(music.calls[1].target, 0.8f);
}

// The end checks after the drawing: no live enemy ends the trial (also over
// a game over in the same frame); leaving returns to the title 60 frames on.
TEST_F(PhaseMachine, EndChecks) {
  FreeStageUnits(g_BattleField);
  g_BattleScene.phase = PHASE_PLAYER_START;
  std::vector<std::string> lines = Record([] { Frame(); });
  EXPECT_EQ(g_BattleScene.phase, PHASE_TRIAL_END) << "a stage without enemies ends on its first frame";
  bool bannerDrawn = false;
  for (const std::string& l : lines) bannerDrawn |= l.rfind("Q23 ", 0) == 0;
  EXPECT_TRUE(bannerDrawn) << "the first frame still drew the player banner";

  AddEnemy(15, 10).dead = 1;
  Player(0).dead = 1;
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  Frame();
  EXPECT_EQ(g_BattleScene.phase, PHASE_TRIAL_END) << "the trial end wins over game over";

  CurrentScene = SCENE_BATTLE;
  AddEnemy(15, 11);
  g_BattleScene.phase = PHASE_LEAVING;
  g_BattleScene.leaving = 1;
  g_BattleScene.phaseFrame = 58;
  Frame();
  EXPECT_EQ(CurrentScene, SCENE_BATTLE);
  Frame();
  EXPECT_EQ(CurrentScene, SCENE_TITLE);
  EXPECT_EQ(g_BattleScene.leaving, 0);
}

// Stages a bad file could leave: units off the map or off the grid, no
// players at all. The battle runs through a key script, and the cursor never
// leaves the grid (the sanitizer run checks that nothing else does).
TEST_F(PhaseMachine, BadStagesRun) {
  const char* const setups[] = {"units beyond the map's bounds and off the grid", "no players",
                                "moves of 0 and 99"};
  const ButtonMask script[] = {kButtonRight, kButtonRight, 0, kButtonDecide, 0, kButtonLeft,
                               kButtonDown, 0, kButtonDecide, 0, kButtonCancel, 0,
                               kButtonNextUnit, 0, kButtonDecide, 0, kButtonUp, kButtonUp};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(setups[k]);
    if (k == 0) {
      SetGridPosition(&Player(0), 30, 20);
      SetGridPosition(&Player(1), 150, -7);
      SetGridPosition(g_BattleField.enemies[0], 120, 99);
      AddEnemy(19, 13);
    } else if (k == 1) {
      for (CPlayerCharacter* p : g_BattleField.players) delete p;
      g_BattleField.players.clear();
    } else {
      CreatePlayerParty();
      Deploy(0, 5, 5).move = 99;
      Deploy(1, 3, 3).move = 0;
    }
    StartBattle();
    for (int frame = 0; frame < 240; ++frame) {
      Frame(script[frame % (sizeof(script) / sizeof(script[0]))]);
      ASSERT_TRUE(IsGridCell(g_MapCursor.cursorX, g_MapCursor.cursorY)) << "frame " << frame;
      ASSERT_LE(g_MapCursor.pathLength, kMaxPathCodes);
      if (g_BattleScene.phase == PHASE_SYSTEM_MENU) g_BattleScene.phase = PHASE_FREE_CURSOR;
    }
  }
}

}  // namespace
