// The command menu of a player unit after its move and the target choices
// of the forecast.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "assets/sprite_table.h"
#include "battle/field/obstacle.h"
#include "battle/units/player_commands.h"
#include "battle_stage/battle_world.h"
#include "kit/recorder.h"

namespace {

// Helpers over BattleWorld for building command lists, placing blocking cells and setting the keys
// the selectors read.
class Commands : public BattleWorld {
 protected:
  // The occupancy grids are rebuilt first so that units and walls added by a case are seen; the
  // result is a copy of the first commandCount entries.
  static std::vector<int32_t> Build(CPlayerCharacter* p) {
    Rebuild();
    p->BuildCommandList();
    return std::vector<int32_t>(p->commandList, p->commandList + p->commandCount);
  }
  // An obstacle chip of kind 100 is used throughout to take up a cell.
  static void Wall(int32_t x, int32_t y) {
    CObjectChip chip;
    chip.kind = 100;
    chip.x = x;
    chip.y = y;
    SpawnObstacleFromChip(chip, g_BattleField, 0);
  }
  // Only the pressed mask is set; it stays set until the next Press call, and MenuFrame clears it
  // after each frame.
  static void Press(ButtonMask keys) { InputMasks.pressed = keys; }
};

// The list for the situations a unit meets after its move. The acting unit
// is Grits (id 0) at (10, 10) unless a case moves it.
TEST_F(Commands, CommandListForSituations) {
  // arrange builds the situation and returns the acting unit; expected holds command ids.
  struct Case {
    const char* what;
    std::function<CPlayerCharacter*()> arrange;
    std::vector<int32_t> expected;
  };
  // Ids seen here: 1 attack, 2 trap, 3 ribbon, 5 heal, 13 for an ally on a neighbouring cell, and
  // 17 wait, which ends every list.
  const std::vector<Case> cases = {
      {"sword, enemy next to it",
       [] { auto* p = Deploy(0, 10, 10); Give(p, kIronSword); AddEnemy(11, 10); return p; },
       {1, 17}},
      {"sword, enemy out of range",
       [] { auto* p = Deploy(0, 10, 10); Give(p, kIronSword); AddEnemy(12, 10); return p; },
       {17}},
      {"sword, only a fallen enemy next to it",
       [] { auto* p = Deploy(0, 10, 10); Give(p, kIronSword); AddEnemy(11, 10)->dead = 1; return p; },
       {17}},
      {"sword and bear trap, enemy next to it, one free neighbour",
       [] {
         auto* p = Deploy(0, 10, 10);
         Give(p, kIronSword);
         Give(p, kBearTrapItem);
         AddEnemy(10, 9);
         Wall(10, 11);
         // The trap takes the left neighbour, with up taken by the enemy and down by the wall, so
         // only (11, 10) is left and entry 2 appears.
         PlaceTrapAtCell(9, 10, g_BattleField, kTrapKindBearTrap);
         return p;
       },
       {1, 2, 17}},
      {"bear trap, every neighbour taken",
       [] {
         auto* p = Deploy(0, 10, 10);
         Give(p, kBearTrapItem);
         AddEnemy(10, 9);
         Wall(10, 11);
         PlaceTrapAtCell(9, 10, g_BattleField, kTrapKindBearTrap);
         // Character 1 takes (11, 10), the last free neighbour, so entry 2 is dropped and 13
         // appears for that ally.
         Deploy(1, 11, 10);
         return p;
       },
       {1, 13, 17}},
      {"bear trap at the map's last column: the cell past the bounds is free",
       [] {
         // The right edge is column 10, so (11, 10) lies past the bounds, counts as free and keeps
         // entry 2.
         MapBounds.maxX = 10;
         auto* p = Deploy(0, 10, 10);
         Give(p, kBearTrapItem);
         Wall(10, 9);
         Wall(10, 11);
         Wall(9, 10);
         return p;
       },
       {2, 17}},
      {"bear trap in the grid's corner, the two cells inside taken",
       [] {
         // At grid cell (99, 99) the two neighbours past the grid are not offered, and the two
         // inside are walled, so there is no trap entry.
         auto* p = Deploy(0, 99, 99);
         Give(p, kBearTrapItem);
         Wall(98, 99);
         Wall(99, 98);
         return p;
       },
       {17}},
      {"staff next to a wounded ally and another ally",
       [] {
         auto* p = Deploy(6, 10, 10);
         Give(p, kHealStaff);
         // hp 3 below maxHp marks the ally wounded, which gives heal (5); character 1, unhurt,
         // still gives 13.
         Deploy(0, 10, 11)->hp = 3;
         Deploy(1, 9, 10);
         return p;
       },
       {5, 13, 17}},
      {"staff, ally next to it unhurt",
       [] { auto* p = Deploy(6, 10, 10); Give(p, kHealStaff); Deploy(0, 10, 11); return p; },
       {13, 17}},
      {"staff, wounded ally not deployed",
       [] {
         auto* p = Deploy(6, 10, 10);
         Give(p, kHealStaff);
         auto* a = Deploy(0, 10, 11);
         a->hp = 1;
         // An undeployed ally counts for neither heal nor the adjacent-ally entry, so only wait
         // remains.
         a->deployed = 0;
         return p;
       },
       {17}},
      {"ribbon, done ally in range",
       [] {
         auto* p = Deploy(0, 10, 10);
         Give(p, kWhiteRibbon);
         // The ribbon entry (3) needs an ally that has already acted; the next case, with a ready
         // ally, lacks it.
         Deploy(1, 10, 11)->acted = kActedDone;
         return p;
       },
       {3, 13, 17}},
      {"ribbon, ready ally in range",
       [] { auto* p = Deploy(0, 10, 10); Give(p, kWhiteRibbon); Deploy(1, 10, 11); return p; },
       {13, 17}},
      {"nothing carried, nothing around", [] { return Deploy(0, 10, 10); }, {17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is rerun by hand because the test framework calls it only once per test, and each case
    // needs a fresh world.
    SetUp();
    CPlayerCharacter* p = c.arrange();
    EXPECT_EQ(Build(p), c.expected);
    // Building the list never picks a trap slot; only deciding on the trap entry sets it.
    EXPECT_EQ(p->trapSlot, -1);
  }
}

// An entry disappears as soon as the item that enabled it is gone, and a
// search that no longer runs leaves nothing behind.
TEST_F(Commands, RebuildAfterTheItemIsGone) {
  CPlayerCharacter* p = Deploy(0, 10, 10);
  Give(p, kIronSword);
  Give(p, kBearTrapItem);
  AddEnemy(11, 10);
  ASSERT_EQ(Build(p), (std::vector<int32_t>{1, 2, 17}));
  // The trap was given second, so it sits in slot 1; clearing the slot drops entry 2 on the next
  // build.
  p->inventory[1] = 0;  // the trap given away
  EXPECT_EQ(Build(p), (std::vector<int32_t>{1, 17}));
  p->inventory[0] = 0;  // and the sword
  EXPECT_EQ(Build(p), (std::vector<int32_t>{17}));

  CPlayerCharacter* healer = Deploy(6, 20, 20);
  Give(healer, kHealStaff);
  Deploy(1, 20, 21)->hp = 1;
  ASSERT_EQ(Build(healer), (std::vector<int32_t>{5, 13, 17}));
  // With the staff gone, heal (5) disappears while the adjacent-ally entry (13) stays.
  healer->inventory[0] = 0;
  EXPECT_EQ(Build(healer), (std::vector<int32_t>{13, 17}));
}

// Character 0 stands at (10, 10) after moving from (7, 8), with the command menu open and its
// cursor on the first entry.
class CommandMenu : public Commands {
 protected:
  CPlayerCharacter* unit = nullptr;
  void SetUp() override {
    Commands::SetUp();
    unit = Deploy(0, 10, 10);
    unit->startCellX = 7;
    unit->startCellY = 8;
    g_MapCursor.selectedUnit = 0;
    g_MapCursor.cursorX = 10;
    g_MapCursor.cursorY = 10;
    g_BattleScene.phase = PHASE_COMMAND;
    unit->commandCursor = 0;
    unit->menuFrame = 0;
  }
  // One frame of the command menu with the given keys pressed.
  void MenuFrame(ButtonMask keys) {
    Press(keys);
    Rebuild();
    unit->BuildCommandList();
    unit->UpdateCommandMenu();
    Press(0);
  }
};

// menuFrame starts at 0; five frames of decide are ignored and the sixth one acts.
TEST_F(CommandMenu, DecideWaitsFiveFrames) {
  for (int frame = 1; frame <= 5; ++frame) {
    MenuFrame(kButtonDecide);
    EXPECT_EQ(g_BattleScene.phase, PHASE_COMMAND) << "frame " << frame;
  }
  // A nonzero frame count shows that ending the action resets it to 0.
  g_BattleScene.phaseFrame = 33;
  // Nothing is carried and nothing is near, so the list is {17} and cursor 0 is on wait.
  MenuFrame(kButtonDecide);  // wait, the only entry
  EXPECT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);
  EXPECT_EQ(g_BattleScene.phaseFrame, 0);
  EXPECT_EQ(unit->acted, kActedDone);
}

// The list is [1, 13, 17]: up from 0 wraps to 2, and down from 2 wraps back to 0.
TEST_F(CommandMenu, CursorWraps) {
  Give(unit, kIronSword);
  AddEnemy(11, 10);
  Deploy(1, 10, 11);
  MenuFrame(0);
  ASSERT_EQ(unit->commandCount, 3);  // attack, adjacent, wait
  MenuFrame(kButtonUp);
  EXPECT_EQ(unit->commandCursor, 2);
  MenuFrame(kButtonDown);
  EXPECT_EQ(unit->commandCursor, 0);
  MenuFrame(kButtonUp | kButtonDown);  // both in one frame cancel out
  EXPECT_EQ(unit->commandCursor, 0);
}

// Decide on entry 0 of each list; targetKind is preset to -7 so a case that opens no forecast
// shows it untouched.
TEST_F(CommandMenu, DecideByCommand) {
  struct Case {
    const char* what;
    int32_t itemId;  // 0: none
    bool ally;       // a wounded ally next to the unit
    int32_t phase;
    int32_t targetKind;
  };
  const Case cases[] = {
      {"attack", kIronSword, false, PHASE_FORECAST, 1},
      {"trap", kBearTrapItem, false, PHASE_FORECAST, 3},
      {"heal", kHealStaff, true, PHASE_FORECAST, 0},
      {"adjacent ally: nothing", 0, true, PHASE_COMMAND, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_CombatExchange.targetKind = -7;
    if (c.itemId != 0) Give(unit, c.itemId);
    if (c.itemId == kIronSword) AddEnemy(11, 10);
    if (c.ally) Deploy(1, 10, 11)->hp = 1;
    // A menuFrame of 10 is past the opening frames in which decide is ignored.
    unit->menuFrame = 10;
    MenuFrame(kButtonDecide);
    EXPECT_EQ(g_BattleScene.phase, c.phase);
    EXPECT_EQ(g_CombatExchange.targetKind, c.targetKind);
    // Choosing a command with a target only opens the forecast; the unit is not done yet.
    EXPECT_EQ(unit->acted, kActedReady);
    if (c.itemId == kBearTrapItem) {
      // The trap is the only item, so it sits in slot 0, and trapItemIndex holds the store index
      // kept there.
      EXPECT_EQ(unit->trapSlot, 0);
      EXPECT_EQ(unit->trapItemIndex, unit->inventory[0]);
    }
  }
}

// Cancel moves the unit back to its start cell (7, 8), moves its pixel position and the map cursor
// with it, and leaves it ready.
TEST_F(CommandMenu, CancelReturnsToTheStartCell) {
  unit->menuFrame = 10;
  MenuFrame(kButtonCancel);
  EXPECT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);
  EXPECT_EQ(unit->cellX, 7);
  EXPECT_EQ(unit->cellY, 8);
  EXPECT_EQ(unit->pixelX, 600.0f);
  EXPECT_EQ(unit->pixelY, 660.0f);
  EXPECT_EQ(g_MapCursor.cursorX, 7);
  EXPECT_EQ(g_MapCursor.cursorY, 8);
  EXPECT_EQ(unit->acted, kActedReady);

  // Decide and cancel in one frame: decide wins, the unit stays where it is.
  SetUp();
  unit->menuFrame = 10;
  MenuFrame(kButtonDecide | kButtonCancel);
  // Wait is the only entry, so decide finishes the unit and the cancel pressed in the same frame
  // is not applied.
  EXPECT_EQ(unit->acted, kActedDone);
  EXPECT_EQ(unit->cellX, 10);
}

// With range 1–2, only enemies 1 (distance 2) and 2 (distance 1) count, taken in enemy-list order;
// the stale cursor value of 5 ends at 0, and unit1Id is the enemy's list index.
TEST_F(Commands, SelectAttackTarget) {
  CPlayerCharacter* p = Deploy(1, 10, 10);
  Give(p, kIronSword);
  p->rangeMin = 1;
  p->rangeMax = 2;
  AddEnemy(30, 30);  // listIndex 0, far away
  AddEnemy(12, 10);  // 1, distance 2
  AddEnemy(10, 9);   // 2, distance 1
  Rebuild();
  p->targetCursor = 5;  // left from an earlier use: wrapped
  p->SelectAttackTarget();
  EXPECT_EQ(p->targetCount, 2);
  EXPECT_EQ(p->targetCursor, 0);
  EXPECT_EQ(g_CombatExchange.targetKind, 1);
  EXPECT_EQ(g_CombatExchange.unit1Id, 1);
  EXPECT_EQ(g_CombatExchange.distance, 2);
  EXPECT_EQ(g_MapCursor.cursorX, 12);
  EXPECT_EQ(g_MapCursor.cursorPixelX, 720.0f);
  EXPECT_TRUE(HasCommandTarget(*p));
  // Left steps the cursor from 0 to 1, which selects enemy 2 at distance 1.
  Press(kButtonLeft);
  p->SelectAttackTarget();
  EXPECT_EQ(p->targetCursor, 1);
  EXPECT_EQ(g_CombatExchange.unit1Id, 2);
  EXPECT_EQ(g_CombatExchange.distance, 1);
}

// With no target in range nothing is selected, no list entry is read and the
// forecast is told there is nothing to decide on.
TEST_F(Commands, SelectorsWithoutATarget) {
  // The only enemy is out of range: no key picks a target, the sentinel 77 is kept and the cursor
  // stays on the unit.
  CPlayerCharacter* p = Deploy(0, 10, 10);
  Give(p, kIronSword);
  AddEnemy(40, 40);
  Rebuild();
  g_CombatExchange.targetKind = 1;
  g_CombatExchange.unit1Id = 77;
  g_MapCursor.cursorX = 10;
  g_MapCursor.cursorY = 10;
  for (ButtonMask keys : {ButtonMask(0), ButtonMask(kButtonUp), ButtonMask(kButtonDown)}) {
    Press(keys);
    p->SelectAttackTarget();
    EXPECT_EQ(p->targetCount, 0);
    EXPECT_EQ(p->targetCursor, 0);
    EXPECT_EQ(g_CombatExchange.unit1Id, 77);
    EXPECT_EQ(g_MapCursor.cursorX, 10);
    EXPECT_FALSE(HasCommandTarget(*p));
  }
  // Without a wounded ally the support selector leaves the sentinel unchanged as well.
  g_CombatExchange.targetKind = 0;
  p->SelectSupportTarget();
  EXPECT_EQ(g_CombatExchange.unit1Id, 77);
  EXPECT_FALSE(HasCommandTarget(*p));
}

// Only the wounded ally at (10, 11) is a target; the unhurt one at (9, 10) is skipped.
TEST_F(Commands, SelectSupportTarget) {
  CPlayerCharacter* p = Deploy(6, 10, 10);
  Give(p, kHealStaff);
  Deploy(0, 9, 10);             // unhurt
  Deploy(1, 10, 11)->hp = 2;    // wounded
  Rebuild();
  p->SelectSupportTarget();
  ASSERT_EQ(p->targetCount, 1);
  EXPECT_EQ(g_CombatExchange.targetKind, 0);
  EXPECT_EQ(g_CombatExchange.firstStriker, 1);
  EXPECT_EQ(g_CombatExchange.unit1Id, 1);
  EXPECT_EQ(g_CombatExchange.distance, 1);
  EXPECT_EQ(g_MapCursor.cursorY, 11);
}

// The selector starts on the first free neighbour; each direction key moves to the neighbour on
// that side only if it is free, so up (enemy) and left (wall) leave the cursor on (11, 10).
TEST_F(Commands, SelectTrapCell) {
  CPlayerCharacter* p = Deploy(0, 10, 10);
  Give(p, kBearTrapItem);
  AddEnemy(10, 9);  // up taken: the first free neighbour is down
  Wall(9, 10);      // left taken
  Rebuild();
  g_MapCursor.cursorX = 10;
  g_MapCursor.cursorY = 10;
  p->SelectTrapCell();
  EXPECT_EQ(g_MapCursor.cursorX, 10);
  EXPECT_EQ(g_MapCursor.cursorY, 11);
  EXPECT_EQ(g_CombatExchange.targetKind, 3);
  EXPECT_EQ(g_CombatExchange.firstStriker, 1);
  EXPECT_TRUE(HasCommandTarget(*p));
  struct Step {
    ButtonMask key;
    int32_t x, y;
  };
  const Step steps[] = {{kButtonRight, 11, 10}, {kButtonUp, 11, 10}, {kButtonLeft, 11, 10},
                        {kButtonDown, 10, 11}};
  for (const Step& s : steps) {
    Press(s.key);
    p->SelectTrapCell();
    EXPECT_EQ(g_MapCursor.cursorX, s.x);
    EXPECT_EQ(g_MapCursor.cursorY, s.y);
  }

  // Every neighbour taken: the cursor stays on the unit and nothing is chosen.
  SetUp();
  p = Deploy(0, 10, 10);
  Give(p, kBearTrapItem);
  // All four neighbours are walled.
  for (auto [x, y] : {std::pair{10, 9}, {10, 11}, {9, 10}, {11, 10}}) Wall(x, y);
  Rebuild();
  g_MapCursor.cursorX = 10;
  g_MapCursor.cursorY = 10;
  p->SelectTrapCell();
  EXPECT_EQ(g_MapCursor.cursorX, 10);
  EXPECT_EQ(g_MapCursor.cursorY, 10);
  // The trap command's table entry stays 0 when no cell can be chosen.
  EXPECT_EQ(p->commandTable[COMMAND_TRAP], 0);
  EXPECT_FALSE(HasCommandTarget(*p));
}

// EndAction marks the unit done, hides its range, resets the path step and returns from the move
// phase to the free cursor.
TEST_F(Commands, EndAction) {
  CPlayerCharacter* p = Deploy(0, 10, 10);
  p->rangeShown = 1;
  g_MapCursor.pathStep = 3;
  g_BattleScene.phase = PHASE_MOVE;
  p->EndAction();
  EXPECT_EQ(p->acted, kActedDone);
  EXPECT_EQ(p->rangeShown, 0);
  EXPECT_EQ(g_MapCursor.pathStep, 0);
  EXPECT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);
}

// Expects eight quads: three row backgrounds 30 pixels apart from y 200, then the labels with
// source y 30 × (id − 1), giving 0, 30 and 480 for ids 1, 2 and 17, then two highlight quads on
// row 1 at y 230.
TEST_F(Commands, DrawCommandMenu) {
  SpriteSlotCount = kSpriteSlotCount;
  ResizeSpriteTable();
  // Slot 36 gets a sprite if none is loaded, so the draw calls have an object to record.
  if (SpriteTable[36].sprite == nullptr) SpriteTable[36].sprite = LunaSprite::Create(600, 1, false);
  CPlayerCharacter* p = Deploy(0, 10, 10);
  const int32_t list[] = {1, 2, 17};
  for (int i = 0; i < 3; ++i) p->commandList[i] = list[i];
  p->commandCount = 3;
  p->commandCursor = 1;
  kit::StartRecording();
  p->DrawCommandMenu();
  std::vector<kit::RecordedCall> calls = kit::StopRecording();
  struct Quad {
    float srcX, srcY, dstY;
  };
  const Quad expected[] = {{0, 0, 200},   {0, 0, 230},   {0, 0, 260},  // rows
                           {91, 0, 200},  {91, 30, 230}, {91, 480, 260},  // labels
                           {0, 30, 230},  {182, 30, 230}};               // highlight
  ASSERT_EQ(calls.size(), 8u);
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].object, SpriteTable[36].sprite);
    EXPECT_FLOAT_EQ(calls[i].src.x, expected[i].srcX);
    EXPECT_FLOAT_EQ(calls[i].src.y, expected[i].srcY);
    // Every quad is 91 wide at x 70 and drawn at the same depth and colour.
    EXPECT_FLOAT_EQ(calls[i].dst.x, 70);
    EXPECT_FLOAT_EQ(calls[i].dst.y, expected[i].dstY);
    EXPECT_FLOAT_EQ(calls[i].dst.w, 91);
    EXPECT_FLOAT_EQ(calls[i].z, 32797);
    EXPECT_EQ(calls[i].color, 0xFFFFFFFFu);
  }
  ReleaseSpriteTable();  // the sprite made above
}

}  // namespace
