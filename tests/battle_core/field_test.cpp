// The battle field: grid rebuild, survivor count, phase reset, freeing.
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle_fixture.h"

namespace {

using Field = BattleTest;

// Spawns a kind-1 enemy whose list index is the current count, so successive calls get 0, 1, 2.
CEnemyCharacter* AddEnemy(int32_t x, int32_t y) {
  return SpawnEnemyFromChip(Chip(1, x, y), g_BattleField,
                            static_cast<int32_t>(g_BattleField.enemies.size()));
}

// Only kind 100 spawns. The flags are set only when the spawn returns a wall, since a position off
// the grid gives null.
CObject_HitBlock* AddWall(int32_t x, int32_t y, int32_t id, uint8_t impassable, uint8_t disabled) {
  CObject_HitBlock* wall = SpawnObstacleFromChip(Chip(100, x, y), g_BattleField, id);
  if (wall != nullptr) {
    wall->impassable = impassable;
    wall->disabled = disabled;
  }
  return wall;
}

// Reads one cell of a grid through GridIndex.
int32_t At(const OccupancyGrid& grid, int32_t x, int32_t y) { return grid[GridIndex(x, y)]; }

// Side 2 marks an enemy, 1 a player and 0 empty. A player wins a cell shared with an enemy. A dead
// enemy leaves its cell empty, while a player with 0 hp but not yet marked dead keeps its cell. An
// impassable wall gives kind 4 and a passable one kind 3. A disabled wall gives kind 0 but still
// writes its index. A live bear trap gives kind 5 and id 0, and a removed trap leaves no mark.
TEST_F(Field, RebuildPrecedence) {
  Player(PLAYER_NINY).deployed = 0;
  CEnemyCharacter* e0 = AddEnemy(5, 5);
  CEnemyCharacter* e1 = AddEnemy(6, 5);
  CEnemyCharacter* dead = AddEnemy(7, 5);
  dead->dead = 1;
  SetGridPosition(&Player(PLAYER_GRITS), 6, 5);  // on enemy 1's cell
  SetGridPosition(&Player(PLAYER_RIA), 8, 8);
  Player(PLAYER_RIA).hp = 0;                     // not yet marked dead: keeps its cell
  SetGridPosition(&Player(PLAYER_LANT), 9, 9);   // not deployed
  AddWall(1, 1, 3, 1, 0);
  AddWall(2, 1, 4, 0, 0);
  AddWall(3, 1, 5, 1, 1);
  AddWall(4, 1, 6, 1, 0);
  AddWall(4, 1, 7, 0, 0);  // a later obstacle on the same cell wins
  PlaceTrapAtCell(10, 10, g_BattleField, kTrapKindBearTrap);
  CTrapBaseObject* gone = PlaceTrapAtCell(11, 10, g_BattleField, kTrapKindPitfall);
  gone->removed = 1;

  RebuildOccupancyGrids(g_BattleField);
  const BattleField& f = g_BattleField;
  const struct {
    int32_t x, y, side, index, obstacleKind, obstacleIndex, trapKind, trapId;
  } cells[] = {
      {5, 5, 2, e0->listIndex, 0, -1, 0, -1},
      {6, 5, 1, PLAYER_GRITS, 0, -1, 0, -1},
      {7, 5, 0, 0, 0, -1, 0, -1},
      {8, 8, 1, PLAYER_RIA, 0, -1, 0, -1},
      {9, 9, 0, 0, 0, -1, 0, -1},
      {1, 1, 0, 0, 4, 3, 0, -1},
      {2, 1, 0, 0, 3, 4, 0, -1},
      {3, 1, 0, 0, 0, 5, 0, -1},
      {4, 1, 0, 0, 3, 7, 0, -1},
      {10, 10, 0, 0, 0, -1, 5, 0},
      {11, 10, 0, 0, 0, -1, 0, -1},
      {0, 0, 0, 0, 0, -1, 0, -1},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(At(f.unitSideGrid, c.x, c.y), c.side);
    EXPECT_EQ(At(f.unitIndexGrid, c.x, c.y), c.index);
    EXPECT_EQ(At(f.obstacleKindGrid, c.x, c.y), c.obstacleKind);
    EXPECT_EQ(At(f.obstacleIndexGrid, c.x, c.y), c.obstacleIndex);
    EXPECT_EQ(At(f.trapKindGrid, c.x, c.y), c.trapKind);
    EXPECT_EQ(At(f.trapIdGrid, c.x, c.y), c.trapId);
  }
  (void)e1;
}

// Every unit, wall and trap here is off the grid, so every cell must keep its empty value. The
// rebuild also resets the range overlay from 7 to 0.
TEST_F(Field, RebuildLeavesOutUnitsOffTheGrid) {
  // Positions that only a damaged save could give; the rebuild must not
  // write outside its grids.
  AddEnemy(1, 1)->cellX = 100;
  AddEnemy(2, 2)->cellY = -1;
  Player(PLAYER_GRITS).cellX = -5;
  Player(PLAYER_RIA).cellY = 12000;
  Player(PLAYER_NINY).cellX = 100;
  CObject_HitBlock* wall = AddWall(3, 3, 0, 1, 0);
  wall->cellX = 250;
  CTrapBaseObject* trap = PlaceTrapAtCell(4, 4, g_BattleField, kTrapKindBearTrap);
  trap->cellY = -3;
  g_BattleField.rangeOverlayGrid.fill(7);
  RebuildOccupancyGrids(g_BattleField);
  for (int32_t i = 0; i < kGridCells; ++i) {
    ASSERT_EQ(g_BattleField.unitSideGrid[i], 0);
    ASSERT_EQ(g_BattleField.obstacleKindGrid[i], 0);
    ASSERT_EQ(g_BattleField.trapIdGrid[i], -1);
    ASSERT_EQ(g_BattleField.rangeOverlayGrid[i], 0);
  }
}

// Kind 101 and column 100 both give null and add nothing to the list. The pixel position is 180 +
// 60 × cell, as it is for units: column 2 gives 300 and row 7 gives 600.
TEST_F(Field, SpawnObstacleOnlyForWallsInsideTheGrid) {
  EXPECT_EQ(SpawnObstacleFromChip(Chip(101, 1, 1), g_BattleField, 0), nullptr);
  EXPECT_EQ(SpawnObstacleFromChip(Chip(100, 100, 1), g_BattleField, 0), nullptr);
  CObject_HitBlock* wall = SpawnObstacleFromChip(Chip(100, 2, 7), g_BattleField, 4);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(g_BattleField.obstacles.size(), 1u);
  EXPECT_EQ(wall->id, 4);
  EXPECT_FLOAT_EQ(wall->pixelX, 300.0f);
  EXPECT_FLOAT_EQ(wall->pixelY, 600.0f);
}

// Each case restores stats, units and scene first, because CountSurvivors changes them. Losing
// Grits or Ria ends the game, but losing Niny does not. A fallen player is taken off the field,
// and game over resets the frame and sets the end-slide and band values.
TEST_F(Field, CountSurvivors) {
  const struct {
    const char* what;
    int32_t fallen;  // -1 none
    bool gameOver;
  } cases[] = {{"nobody fell", -1, false}, {"Niny fell", PLAYER_NINY, false},
               {"Grits fell", PLAYER_GRITS, true}, {"Ria fell", PLAYER_RIA, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InitPartyStats();
    FreeStageUnits(g_BattleField);
    AddEnemy(1, 1);
    AddEnemy(2, 2)->dead = 1;
    g_BattleScene = BattleScene{};
    g_BattleScene.phase = PHASE_EXCHANGE;
    g_BattleScene.phaseFrame = 33;
    if (c.fallen >= 0) Player(c.fallen).dead = 1;
    CountSurvivors(g_BattleField);
    EXPECT_EQ(g_BattleField.liveEnemyCount, 1);
    EXPECT_EQ(g_BattleField.livePlayerCount, c.fallen >= 0 ? 2 : 3);
    if (c.fallen >= 0) {
      EXPECT_EQ(Player(c.fallen).deployed, 0);
    }
    EXPECT_EQ(g_BattleScene.phase, c.gameOver ? PHASE_GAME_OVER : PHASE_EXCHANGE);
    if (c.gameOver) {
      EXPECT_EQ(g_BattleScene.phaseFrame, 0);
      EXPECT_EQ(g_BattleScene.endSlideA, -300);
      EXPECT_EQ(g_BattleScene.endSlideB, 1300);
      EXPECT_EQ(g_BattleScene.endBandAlpha, 255);
    }
  }
  // The loop left one live enemy; once it falls, the live count is zero.
  g_BattleField.enemies[0]->dead = 1;
  CountSurvivors(g_BattleField);
  EXPECT_EQ(g_BattleField.liveEnemyCount, 0);
}

// A dead player still occupies its cell until CountSurvivors takes it off the field; only the
// following rebuild clears the cell.
TEST_F(Field, FallenPlayerLeavesTheGridAfterTheCount) {
  SetGridPosition(&Player(PLAYER_NINY), 3, 3);
  Player(PLAYER_NINY).dead = 1;
  RebuildOccupancyGrids(g_BattleField);
  EXPECT_EQ(At(g_BattleField.unitSideGrid, 3, 3), 1);
  CountSurvivors(g_BattleField);
  RebuildOccupancyGrids(g_BattleField);
  EXPECT_EQ(At(g_BattleField.unitSideGrid, 3, 3), 0);
}

// Every player becomes ready, loses the shown range and gets trap slot -1. Only the pitfall status
// keeps a unit done; a held unit becomes ready.
TEST_F(Field, ResetPlayersForPhaseKeepsPitfallHeldUnitsDone) {
  for (CPlayerCharacter* p : g_BattleField.players) {
    p->acted = kActedDone;
    p->rangeShown = 1;
    p->trapSlot = 2;
  }
  Player(PLAYER_RIA).status = kStatusPitfall;
  Player(PLAYER_GRITS).status = kStatusHeld;
  ResetPlayersForPhase(g_BattleField);
  for (CPlayerCharacter* p : g_BattleField.players) {
    EXPECT_EQ(p->acted, p->id == PLAYER_RIA ? kActedDone : kActedReady) << p->id;
    EXPECT_EQ(p->rangeShown, 0);
    EXPECT_EQ(p->trapSlot, -1);
  }
}

// Healing sets Lant's hp to 21 and clears dead, status and spare status. Freeing the stage empties
// enemies, obstacles and traps, while all 14 players remain.
TEST_F(Field, HealAllPlayersAndFreeStageUnits) {
  Player(PLAYER_LANT).hp = 2;
  Player(PLAYER_LANT).dead = 1;
  Player(PLAYER_LANT).status = kStatusPitfall;
  Player(PLAYER_LANT).spareStatus = 1;
  HealAllPlayers(g_BattleField);
  EXPECT_EQ(Player(PLAYER_LANT).hp, 21);
  EXPECT_EQ(Player(PLAYER_LANT).dead, 0);
  EXPECT_EQ(Player(PLAYER_LANT).status, 0);
  EXPECT_EQ(Player(PLAYER_LANT).spareStatus, 0);

  AddEnemy(1, 1);
  AddWall(2, 2, 0, 1, 0);
  PlaceTrapAtCell(3, 3, g_BattleField, kTrapKindBearTrap);
  FreeStageUnits(g_BattleField);
  EXPECT_TRUE(g_BattleField.enemies.empty());
  EXPECT_TRUE(g_BattleField.obstacles.empty());
  EXPECT_TRUE(g_BattleField.traps.empty());
  EXPECT_EQ(g_BattleField.players.size(), 14u);
}

// A default BattleField starts with a 200-entry effect ring, best score -100 and the trap id grid
// filled with -1. A default MapBoundsRecord is 40 by 40.
TEST(FieldRecord, ConstructedEmpty) {
  BattleField field;
  EXPECT_EQ(field.effectRingSize, 200);
  EXPECT_EQ(field.nextEffect, 0);
  EXPECT_EQ(field.enemyTurn.bestScore, -100);
  EXPECT_EQ(field.enemyTurn.actingEnemy, 0);
  EXPECT_TRUE(field.players.empty());
  EXPECT_EQ(field.trapIdGrid[0], -1);
  EXPECT_EQ(MapBoundsRecord{}.maxX, 40);
  EXPECT_EQ(MapBoundsRecord{}.maxY, 40);
}

}  // namespace
