// The per-frame occupancy-grid rebuild with a full stage.
#include <benchmark/benchmark.h>

#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"

namespace {

// Builds a chip with only its kind and cell set; every other member keeps what CObjectChip's
// default construction gives it.
CObjectChip Chip(int32_t kind, int32_t x, int32_t y) {
  CObjectChip c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  return c;
}

void BM_GridRebuild(benchmark::State& state) {
  BattleField& field = g_BattleField;
  // CreatePlayerParty fills field.players, and each player is then deployed on row 0 in the column
  // equal to its id.
  CreatePlayerParty();
  for (CPlayerCharacter* p : field.players) {
    p->deployed = 1;
    SetGridPosition(p, p->id, 0);
  }
  // Fifty kind-1 enemies: i % 40 spreads them over columns 0 to 39, and i / 40 puts the first 40
  // on row 10 and the rest on row 11, so i = 45 lands on (5, 11).
  for (int32_t i = 0; i < 50; ++i) SpawnEnemyFromChip(Chip(1, i % 40, 10 + i / 40), field, i);
  // A hundred kind-100 obstacles in two rows of fifty: columns 0 to 49 on rows 20 and 21.
  for (int32_t i = 0; i < 100; ++i) SpawnObstacleFromChip(Chip(100, i % 50, 20 + i / 50), field, 0);
  // Twenty bear traps along row 30, columns 0 to 19.
  for (int32_t i = 0; i < 20; ++i) PlaceTrapAtCell(i, 30, field, kTrapKindBearTrap);
  for (auto _ : state) {
    RebuildOccupancyGrids(field);
    benchmark::DoNotOptimize(field.unitSideGrid.data());
  }
  FreeStageUnits(field);
}
BENCHMARK(BM_GridRebuild)->Unit(benchmark::kMicrosecond);

// Reference: filling 70,000 cells with memset-like fills and nothing else.
void BM_SevenGridFillReference(benchmark::State& state) {
  // Static keeps the seven grids off the stack.
  static OccupancyGrid grids[7];
  for (auto _ : state) {
    for (OccupancyGrid& g : grids) g.fill(0);
    // Marking one grid's data as used stops the fills from being dropped as dead stores.
    benchmark::DoNotOptimize(grids[0].data());
  }
}
BENCHMARK(BM_SevenGridFillReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
