// The forecast's set-up of the combat record, and one whole enemy phase's
// planning: 30 enemies against 14 players on a 40 x 40 map with walls.
#include <benchmark/benchmark.h>

#include "battle/ai/enemy_turn.h"
#include "battle/combat/combat_exchange.h"
#include "battle/field/battle_field.h"
#include "battle/field/movement.h"
#include "battle/field/obstacle.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"

namespace {

CObjectChip Chip(int32_t kind, int32_t x, int32_t y, int32_t item, int32_t aiType) {
  CObjectChip c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.itemId1 = item;
  c.aiType = aiType;
  return c;
}

// Fresh roster and item store; every player deployed with a weapon.
void SetUpWorld() {
  CreatePlayerParty();
  FreeStageUnits(g_BattleField);
  ClearItems(g_ItemStore);
  AddPartyItem(g_ItemStore, 1);
  AddEnemyItem(g_ItemStore, 0);
  MapBounds.maxX = 39;
  MapBounds.maxY = 39;
  for (CPlayerCharacter* p : g_BattleField.players) {
    for (int32_t& slot : p->inventory) slot = 0;
    p->deployed = 1;
    p->dead = 0;
    p->AddItem(AddPartyItem(g_ItemStore, p->id % 2 == 0 ? 10 : 5));
    p->UpdateBattleStats();
  }
}

void BM_SetupCombatExchange(benchmark::State& state) {
  SetUpWorld();
  SetGridPosition(g_BattleField.players[0], 5, 5);
  SpawnEnemyFromChip(Chip(1, 6, 5, 1, 0), g_BattleField, 0);
  g_BattleField.enemies[0]->UpdateBattleStats();
  g_CombatExchange.targetKind = 1;
  g_CombatExchange.unit1Id = 0;
  g_CombatExchange.unit2Id = 0;
  for (auto _ : state) {
    SetupCombatExchange(g_CombatExchange);
    benchmark::DoNotOptimize(g_CombatExchange.unit2.damage);
  }
  FreeStageUnits(g_BattleField);
}
BENCHMARK(BM_SetupCombatExchange)->Unit(benchmark::kNanosecond);

// Walls every fourth column with a gap that alternates between top and
// bottom; players on the left, enemies spread over the right, half of them
// of each AI type.
void BM_EnemyPhasePlanning(benchmark::State& state) {
  SetUpWorld();
  for (int32_t x = 3; x < 40; x += 4) {
    const int32_t gap = (x / 4) % 2 == 0 ? 2 : 37;
    for (int32_t y = 0; y < 40; ++y) {
      if (y < gap - 1 || y > gap + 1) {
        SpawnObstacleFromChip(Chip(100, x, y, 0, 0), g_BattleField,
                              static_cast<int32_t>(g_BattleField.obstacles.size()));
      }
    }
  }
  for (int32_t i = 0; i < 14; ++i) {
    SetGridPosition(g_BattleField.players[i], 1 + (i % 2) * 12, 2 + i * 2);
  }
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t x = 14 + (i % 6) * 4;
    const int32_t y = 3 + (i / 6) * 7;
    CEnemyCharacter* e =
        SpawnEnemyFromChip(Chip(1, x, y, i % 3 == 0 ? 30 : 1, i % 2), g_BattleField, i);
    e->move = 6;
    e->UpdateBattleStats();
  }
  RebuildOccupancyGrids(g_BattleField);
  for (auto _ : state) {
    for (int32_t i = 0; i < 30; ++i) {
      g_BattleField.enemyTurn.actingEnemy = i;
      CEnemyCharacter* e = g_BattleField.enemies[i];
      ComputeMoveRange(e, g_BattleField);
      if (e->aiType == 0) {
        ChooseEnemyTargetType0(g_BattleField);
      } else {
        ChooseEnemyTargetType1(g_BattleField);
      }
    }
    benchmark::DoNotOptimize(g_BattleField.enemyTurn.bestScore);
  }
  FreeStageUnits(g_BattleField);
}
BENCHMARK(BM_EnemyPhasePlanning)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
