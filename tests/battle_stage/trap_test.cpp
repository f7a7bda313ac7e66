// Traps: catching, holding, the turn count-down at the start of each player
// phase, freeing, laying and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/font_table.h"
#include "assets/sprite_table.h"
#include "battle_stage/battle_world.h"
#include "kit/recorder.h"

namespace {

// Frame and Round drive the traps through the globals g_BattleScene and g_BattleField, the way
// battle frames would.
class Traps : public BattleWorld {
 protected:
  // One battle frame as far as the traps see it: grids rebuilt, then every
  // trap not removed updated in list order.
  static void Frame(int32_t phase) {
    g_BattleScene.phase = phase;
    // The grids are rebuilt before any trap updates, so each trap sees where units stand on this
    // frame.
    Rebuild();
    for (CTrapBaseObject* trap : g_BattleField.traps) {
      // Removed traps stay in the list but are skipped.
      if (!trap->removed) trap->Update();
    }
  }
  // One round: the player phase starts (phase 0 for one frame), a few frames
  // of player and enemy phase follow.
  static void Round() {
    // Each Round has exactly one PHASE_PLAYER_START frame, so a held unit's trap counts down by
    // one turn per Round.
    Frame(PHASE_PLAYER_START);
    for (int32_t phase : {PHASE_PLAYER_BANNER, PHASE_FREE_CURSOR, PHASE_FREE_CURSOR,
                          PHASE_ENEMY_START, PHASE_ENEMY_TURN, PHASE_ENEMY_TURN}) {
      Frame(phase);
    }
  }
};

// Worked trace: the bear trap starts at 5 turns, and catching the enemy does not count down.
// Rounds 1 to 4 leave 4, 3, 2 and 1 turns. The fifth player-start frame reaches 0, frees the enemy
// and removes the trap.
TEST_F(Traps, BearTrapHoldsAnEnemyForFivePlayerPhases) {
  CTrapBaseObject* trap = PlaceTrapAtCell(4, 4, g_BattleField, kTrapKindBearTrap);
  ASSERT_NE(trap, nullptr);
  CEnemyCharacter* first = AddEnemy(10, 10);
  CEnemyCharacter* walker = AddEnemy(4, 4);
  // A mid-step pixel position must be snapped to the cell: 4 * 60 + 180 = 420, the same
  // cell-to-pixel rule the drawing test uses with the camera offset.
  walker->pixelX = 123;  // mid-step
  // Enemy-turn state is set up partway through, so the checks below show that the catch resets it.
  g_BattleField.enemyTurn.actingEnemy = 1;
  g_BattleField.enemyTurn.enemyTurnStep = 3;
  g_BattleField.enemyTurn.bestScore = 40;
  g_MapCursor.pathStep = 2;

  Frame(PHASE_ENEMY_TURN);
  EXPECT_EQ(trap->triggered, 1);
  EXPECT_EQ(walker->status, kStatusHeld);
  EXPECT_EQ(walker->pixelX, 420.0f);
  EXPECT_EQ(walker->pixelY, 420.0f);
  EXPECT_EQ(walker->acted, kActedDone);  // its turn is over
  EXPECT_EQ(first->acted, kActedReady);
  EXPECT_EQ(g_BattleField.enemyTurn.actingEnemy, 0);
  EXPECT_EQ(g_BattleField.enemyTurn.enemyTurnStep, 0);
  EXPECT_EQ(g_BattleField.enemyTurn.bestScore, -100);
  EXPECT_EQ(g_MapCursor.pathStep, 0);

  for (int round = 1; round <= 4; ++round) {
    Round();
    EXPECT_EQ(trap->turns, 5 - round);
    EXPECT_EQ(walker->status, kStatusHeld) << "round " << round;
    EXPECT_EQ(trap->removed, 0);
  }
  Frame(PHASE_PLAYER_START);
  EXPECT_EQ(trap->turns, 0);
  EXPECT_EQ(walker->status, kStatusFree);
  EXPECT_EQ(trap->removed, 1);
}

TEST_F(Traps, PitfallPutsAPlayerOutForTwoPlayerPhases) {
  CTrapBaseObject* trap = PlaceTrapAtCell(6, 2, g_BattleField, kTrapKindPitfall);
  CPlayerCharacter* p = Deploy(0, 6, 2);
  p->rangeShown = 1;
  g_MapCursor.pathStep = 4;

  // The player is caught during PHASE_MOVE. The catch ends its action and returns the scene to the
  // free cursor.
  Frame(PHASE_MOVE);
  EXPECT_EQ(trap->triggered, 1);
  // A sprung pitfall stays unrevealed.
  EXPECT_EQ(trap->revealed, 0);
  EXPECT_EQ(p->status, kStatusPitfall);
  EXPECT_EQ(p->acted, kActedDone);
  EXPECT_EQ(p->rangeShown, 0);
  EXPECT_EQ(g_MapCursor.pathStep, 0);
  EXPECT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);  // the move is cut short

  // The next player phase: still held, and the phase reset keeps it done.
  Round();
  // The phase reset runs after the countdown (2 to 1 turns), so this checks that it does not make
  // a held player ready.
  ResetPlayersForPhase(g_BattleField);
  EXPECT_EQ(trap->turns, 1);
  EXPECT_EQ(p->status, kStatusPitfall);
  EXPECT_EQ(p->acted, kActedDone);
  // The one after: free and ready at once.
  p->acted = kActedDone;
  Frame(PHASE_PLAYER_START);
  EXPECT_EQ(p->status, kStatusFree);
  EXPECT_EQ(p->acted, kActedReady);
  EXPECT_EQ(trap->removed, 1);
}

TEST_F(Traps, CountDownOnlyOnPhaseZeroFrames) {
  CTrapBaseObject* trap = PlaceTrapAtCell(1, 1, g_BattleField, kTrapKindBearTrap);
  AddEnemy(1, 1);
  Frame(PHASE_ENEMY_TURN);
  ASSERT_EQ(trap->triggered, 1);
  // Phases 1 to 21, three frames each, make 63 frames that are not the player start; the trap must
  // stay at 5 turns through all of them.
  for (int32_t phase = 1; phase <= 21; ++phase) {
    for (int i = 0; i < 3; ++i) Frame(phase);
  }
  EXPECT_EQ(trap->turns, 5);
  Frame(PHASE_PLAYER_START);
  EXPECT_EQ(trap->turns, 4);
}

// Each trap reacts only to its own side; the other side walks over it.
TEST_F(Traps, EachKindCatchesOnlyItsSide) {
  struct Case {
    const char* what;
    int32_t kind;
    bool enemyOnIt;
    bool caught;
  };
  const Case cases[] = {
      {"bear trap, player", kTrapKindBearTrap, false, false},
      {"bear trap, enemy", kTrapKindBearTrap, true, true},
      {"pitfall, player", kTrapKindPitfall, false, true},
      {"pitfall, enemy", kTrapKindPitfall, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is called again for each case so every case starts from a fresh field.
    SetUp();
    CTrapBaseObject* trap = PlaceTrapAtCell(3, 3, g_BattleField, c.kind);
    // The cast gives both branches of the conditional the same pointer type.
    CBaseCharacter* unit = c.enemyOnIt ? static_cast<CBaseCharacter*>(AddEnemy(3, 3))
                                       : Deploy(1, 3, 3);
    Frame(PHASE_ENEMY_TURN);
    EXPECT_EQ(trap->triggered, c.caught ? 1 : 0);
    EXPECT_EQ(unit->status != kStatusFree, c.caught);
    // The expected value depends on the trap kind alone: bear traps are revealed even when nothing
    // was caught, and pitfalls are not revealed even when sprung.
    EXPECT_EQ(trap->revealed, c.kind == kTrapKindBearTrap ? 1 : 0);
  }
}

TEST_F(Traps, FallenUnits) {
  // A bear trap whose enemy falls disappears on the next frame.
  CTrapBaseObject* bear = PlaceTrapAtCell(2, 2, g_BattleField, kTrapKindBearTrap);
  CEnemyCharacter* e = AddEnemy(2, 2);
  Frame(PHASE_ENEMY_TURN);
  // The enemy is marked dead after it has been caught.
  e->dead = 1;
  Frame(PHASE_FREE_CURSOR);
  EXPECT_EQ(bear->removed, 1);

  // A pitfall whose unit falls stays until its turns run out.
  CTrapBaseObject* pit = PlaceTrapAtCell(5, 5, g_BattleField, kTrapKindPitfall);
  CPlayerCharacter* p = Deploy(2, 5, 5);
  // A pitfall under a player springs on a free-cursor frame as well; enemy-phase or move frames
  // are not needed.
  Frame(PHASE_FREE_CURSOR);
  ASSERT_EQ(pit->triggered, 1);
  // The player is taken off the map after being caught. The pitfall still counts down: 2 turns,
  // then 1, then 0 on the second start frame.
  p->deployed = 0;  // fallen: off the map
  Frame(PHASE_FREE_CURSOR);
  EXPECT_EQ(pit->removed, 0);
  Frame(PHASE_PLAYER_START);
  Frame(PHASE_PLAYER_START);
  EXPECT_EQ(pit->removed, 1);
}

TEST_F(Traps, IdsKindsAndCells) {
  struct Case {
    int32_t kind, x, y;
    bool made;
  };
  const Case cases[] = {
      {140, 1, 1, true},  {141, 2, 2, true},  {140, 3, 3, true}, {142, 4, 4, false},
      {199, 4, 4, false}, {140, 100, 0, false}, {141, 0, -1, false}, {141, 99, 99, true},
  };
  // Only traps that were made take ids, so the refused chips (kinds 142 and 199, x 100, y -1)
  // leave no gaps: the five made traps are 0 to 4.
  int32_t expectedId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.x << "," << c.y);
    CObjectChip chip;
    chip.kind = c.kind;
    chip.x = c.x;
    chip.y = c.y;
    const size_t before = g_BattleField.traps.size();
    SpawnTrapFromChip(chip, g_BattleField);
    // This is an ASSERT so that back() below is never read from a list that did not grow.
    ASSERT_EQ(g_BattleField.traps.size(), before + (c.made ? 1 : 0));
    if (!c.made) continue;
    const CTrapBaseObject* t = g_BattleField.traps.back();
    EXPECT_EQ(t->id, expectedId++);
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->cellX, c.x);
    EXPECT_EQ(t->cellY, c.y);
    EXPECT_EQ(t->removed, 0);
  }
  EXPECT_EQ(g_BattleField.trapCount, expectedId);
  // A laid trap takes the next id.
  CTrapBaseObject* laid = PlaceTrapAtCell(7, 7, g_BattleField, kTrapKindBearTrap);
  ASSERT_NE(laid, nullptr);
  // A trap laid by PlaceTrapAtCell continues the same numbering that chips use, so it gets id 5.
  EXPECT_EQ(laid->id, expectedId);
}

TEST_F(Traps, ConstructedValues) {
  CTrap_Torabasami bear;
  CTrap_Otosiana pit;
  EXPECT_EQ(bear.name, "トラバサミ");
  EXPECT_EQ(bear.effectText, "５ターン足止め！");
  EXPECT_EQ(bear.turns, 5);
  EXPECT_EQ(bear.spriteU, 0);
  EXPECT_EQ(bear.kind, 140);
  EXPECT_EQ(pit.name, "落とし穴");
  EXPECT_EQ(pit.effectText, "２ターン行動不能！");
  EXPECT_EQ(pit.turns, 2);
  EXPECT_EQ(pit.spriteU, 60);
  EXPECT_EQ(pit.kind, 141);
  for (const CTrapBaseObject* t : {static_cast<CTrapBaseObject*>(&bear), static_cast<CTrapBaseObject*>(&pit)}) {
    EXPECT_EQ(t->removed, 0);
    EXPECT_EQ(t->triggered, 0);
    EXPECT_EQ(t->revealed, 0);
  }
}

// What one trap queues for drawing in a few situations.
TEST_F(Traps, Drawing) {
  // The sprite table is prepared for drawing. Slots 33 (the trap sheet) and 35 (the window) get a
  // sprite only where none exists yet, and those are released at the end.
  SpriteSlotCount = kSpriteSlotCount;
  ResizeSpriteTable();
  ResizeFontTable();
  for (int32_t slot : {33, 35}) {
    if (SpriteTable[slot].sprite == nullptr) SpriteTable[slot].sprite = LunaSprite::Create(600, 1, false);
  }
  struct Case {
    const char* what;
    int32_t kind;
    bool triggered;
    bool unitOnIt;
    bool cursorOnIt;
    int32_t phase;
    int32_t quads;    // icon, window, sign
    int32_t strings;  // name, effect text, turns
  };
  // Hidden pitfall: nothing is drawn. Cursor elsewhere, command menu, enemy phase or player
  // banner: only the icon. Cursor on a revealed trap: icon, window and three strings. Sprung with
  // a unit on it: the sign as well.
  const Case cases[] = {
      {"hidden pitfall", kTrapKindPitfall, false, false, true, PHASE_FREE_CURSOR, 0, 0},
      {"bear trap, cursor elsewhere", kTrapKindBearTrap, false, false, false, PHASE_FREE_CURSOR, 1, 0},
      {"bear trap, cursor on it", kTrapKindBearTrap, false, false, true, PHASE_FREE_CURSOR, 2, 3},
      {"sprung, unit on it", kTrapKindPitfall, true, true, true, PHASE_PATH_INPUT, 3, 3},
      {"command menu", kTrapKindBearTrap, false, false, true, PHASE_COMMAND, 1, 0},
      {"enemy phase", kTrapKindBearTrap, false, false, true, PHASE_ENEMY_TURN, 1, 0},
      {"player banner", kTrapKindBearTrap, false, false, true, PHASE_PLAYER_BANNER, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // With this camera the icon lands at x = 5 * 60 - 60 + 180 = 420 and y = 4 * 60 - 30 + 180 =
    // 390.
    g_BattleCamera.cameraX = 60;
    g_BattleCamera.cameraY = 30;
    CTrapBaseObject* trap = PlaceTrapAtCell(5, 4, g_BattleField, c.kind);
    trap->revealed = c.kind == kTrapKindBearTrap;
    trap->triggered = c.triggered;
    if (c.unitOnIt) Deploy(0, 5, 4);
    Rebuild();
    // Cursor column 6 puts the cursor one cell right of the trap for the "elsewhere" cases.
    g_MapCursor.cursorX = c.cursorOnIt ? 5 : 6;
    g_MapCursor.cursorY = 4;
    g_BattleScene.phase = c.phase;
    kit::StartRecording();
    trap->Draw();
    const std::vector<kit::RecordedCall> calls = kit::StopRecording();
    int32_t quads = 0, strings = 0;
    for (const kit::RecordedCall& call : calls) {
      // Quads are matched by the order they are drawn in: first the icon, then the window, then
      // the sign.
      if (call.op == "LunaSprite::DrawQuad") {
        if (quads == 0) {
          // The icon: column 0 of the trap sheet at the cell on screen.
          EXPECT_EQ(call.object, SpriteTable[33].sprite);
          EXPECT_FLOAT_EQ(call.dst.x, 5 * 60 - 60 + 180);
          EXPECT_FLOAT_EQ(call.dst.y, 4 * 60 - 30 + 180);
          EXPECT_FLOAT_EQ(call.src.x, 0);
          EXPECT_FLOAT_EQ(call.z, 32857);
        } else if (quads == 1) {
          // The window, 68 px higher over a unit.
          EXPECT_EQ(call.object, SpriteTable[35].sprite);
          // Worked example: the window sits 100 px above the icon, at 290, or at 222 when a unit
          // stands on the trap.
          EXPECT_FLOAT_EQ(call.dst.y, 4 * 60 - 30 + 180 - 100 - (c.unitOnIt ? 68 : 0));
          EXPECT_FLOAT_EQ(call.src.x, 592);
        } else {
          EXPECT_FLOAT_EQ(call.src.x, 996);  // the sign
        }
        ++quads;
      }
      if (call.op == "LunaFontSprite::DrawString") {
        const std::string expected[] = {trap->name, trap->effectText, std::to_string(trap->turns)};
        // Strings after the first three are counted but not compared, so the count check reports
        // them without reading past the array.
        if (strings < 3) {
          EXPECT_EQ(call.text, expected[strings]);
        }
        ++strings;
      }
    }
    EXPECT_EQ(quads, c.quads);
    EXPECT_EQ(strings, c.strings);
  }
  ReleaseSpriteTable();  // the sprites made above
}

}  // namespace
