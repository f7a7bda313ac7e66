// The battle field: one global record holding everything that stands on the
// battle map (players, enemies, obstacles, traps, effects), the live-unit
// counts, the enemy phase's state and seven occupancy grids that are thrown
// away and refilled from the lists at the start of every battle frame.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/field/occupancy_grid.h"

class CPlayerCharacter;
class CEnemyCharacter;
class CObject_HitBlock;
class CTrapBaseObject;
class CObjectChip;
struct EffectRecord;

// State of the enemy phase (one enemy at a time).
struct EnemyTurnState {
  int32_t enemyTurnStep = 0;
  int32_t actingEnemy = 0;
  int32_t targetPlayer = 0;
  int32_t plannedX = 0;
  int32_t plannedY = 0;
  int32_t currentScore = 0;
  int32_t bestScore = -100;
  int32_t walkStartX = 0;
  int32_t walkStartY = 0;
};

// unitSideGrid values.
constexpr int32_t kSideNone = 0;
constexpr int32_t kSidePlayer = 1;
constexpr int32_t kSideEnemy = 2;
// obstacleKindGrid values.
constexpr int32_t kObstaclePassable = 3;
constexpr int32_t kObstacleBlocking = 4;
// trapKindGrid value of a live trap.
constexpr int32_t kTrapPresent = 5;

struct BattleField {
  BattleField();
  // Frees what is left in the lists at exit: the stage's traps, obstacles
  // and enemies (as FreeStageUnits), the effect pool and the roster.
  ~BattleField();
  BattleField(const BattleField&) = delete;
  BattleField& operator=(const BattleField&) = delete;

  int32_t effectRingSize = 200;
  int32_t nextEffect = 0;
  int32_t livePlayerCount = 0;
  int32_t liveEnemyCount = 0;
  int32_t trapCount = 0;
  std::vector<CPlayerCharacter*> players;  // index = character id
  std::vector<EffectRecord*> effects;
  std::vector<CEnemyCharacter*> enemies;   // index = listIndex
  std::vector<CObject_HitBlock*> obstacles;
  std::vector<CTrapBaseObject*> traps;
  EnemyTurnState enemyTurn;
  OccupancyGrid unitSideGrid;       // 0 empty, 1 deployed player, 2 live enemy
  OccupancyGrid unitIndexGrid;      // enemy listIndex or player id; 0 where empty
  OccupancyGrid obstacleKindGrid;   // 0 none, 4 blocking, 3 passable
  OccupancyGrid obstacleIndexGrid;  // obstacle id, -1 none
  OccupancyGrid trapKindGrid;       // 5 where a live trap lies
  OccupancyGrid trapIdGrid;         // trap id, -1 none
  OccupancyGrid rangeOverlayGrid;   // scratch of the range overlay drawing
};

// The one battle field of the game.
extern BattleField g_BattleField;

// Last valid column and row of the current map (40, 40 before any stage).
struct MapBoundsRecord {
  int32_t maxX = 40;
  int32_t maxY = 40;
};
extern MapBoundsRecord MapBounds;

// True when (x, y) is a grid cell within MapBounds.
bool IsMapCell(int32_t x, int32_t y);

// Creates the obstacle a placed-object record names (kind 100: a wall) and
// appends it. Other kinds and cells outside the grid create nothing.
CObject_HitBlock* SpawnObstacleFromChip(const CObjectChip& record, BattleField& field, int32_t id);

// Refills the seven grids from the lists; never writes outside a grid.
void RebuildOccupancyGrids(BattleField& field);
// Recounts the live units; a fallen lead (character 0 or 1) starts game over;
// every fallen player leaves the map (deployed := 0).
void CountSurvivors(BattleField& field);
// Every player ready, range hidden, no trap chosen; pitfall-held ones stay done.
void ResetPlayersForPhase(BattleField& field);
void ResetPlayersForPhase();
// Every player at full HP, alive and free.
void HealAllPlayers(BattleField& field);
void HealAllPlayers();
// Deletes every enemy, obstacle and trap; players and effects stay.
void FreeStageUnits(BattleField& field);
void FreeStageUnits();

// The terrain window for the map cursor's cell.
void DrawTerrainInfo();
// Loads the map picture of an image id (0 or 1) into sprite slot 15.
void LoadMapBackground(int32_t imageId);
// The map picture and the cell grid over it, scrolled by the camera.
void DrawMapBackground();
