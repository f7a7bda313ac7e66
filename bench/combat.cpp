// The forecast's set-up of the combat record, and one whole enemy phase's
// planning: 30 enemies against 14 players on a 40 x 40 map with walls.
#include <benchmark/benchmark.h>

#include "enemy_phase_world.h"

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

void BM_SetupCombatExchange(benchmark::State& state) {
  SetUpBenchPlayers();
  SetGridPosition(g_BattleField.players[0], 5, 5);
  SpawnEnemyFromChip(BenchChip(1, 6, 5, 1, 0), g_BattleField, 0);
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

// The enemy phase's planning alone, every enemy once (see enemy_phase_world.h).
void BM_EnemyPhasePlanning(benchmark::State& state) {
  SetUpEnemyPhaseWorld();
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
