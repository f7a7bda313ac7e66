// The movement search: one unit's range on an open map and on a maze.
#include <benchmark/benchmark.h>

#include "battle/field/battle_field.h"
#include "battle/field/movement.h"
#include "battle/units/enemy_character.h"

namespace {

struct SearchSetup {
  BattleField field;
  CEnemy_Narazumono_Sword unit;

  explicit SearchSetup(int32_t move) {
    MapBounds.maxX = 99;
    MapBounds.maxY = 99;
    RebuildOccupancyGrids(field);
    unit.move = move;
    unit.rangeMin = 1;
    unit.rangeMax = 2;
    SetGridPosition(&unit, 50, 50);
  }
};

void BM_MovementSearch(benchmark::State& state) {
  SearchSetup s(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    ComputeMoveRange(&s.unit, s.field);
    benchmark::DoNotOptimize(s.unit.moveCostGrid.data());
  }
}
BENCHMARK(BM_MovementSearch)->Arg(6)->Unit(benchmark::kMicrosecond);

// Walls on every other column with gaps alternating top and bottom, so the
// flood winds back and forth.
void BM_MovementSearchMaze(benchmark::State& state) {
  SearchSetup s(static_cast<int32_t>(state.range(0)));
  for (int32_t x = 1; x < 100; x += 2) {
    const int32_t gap = (x / 2) % 2 == 0 ? 99 : 0;
    for (int32_t y = 0; y < 100; ++y) {
      if (y != gap) s.field.obstacleKindGrid[GridIndex(x, y)] = kObstacleBlocking;
    }
  }
  SetGridPosition(&s.unit, 50, 50);
  for (auto _ : state) {
    ComputeMoveRange(&s.unit, s.field);
    benchmark::DoNotOptimize(s.unit.moveCostGrid.data());
  }
}
BENCHMARK(BM_MovementSearchMaze)->Arg(20)->Unit(benchmark::kMicrosecond);

// Reference: the three grid resets alone, which every search pays.
void BM_GridResetReference(benchmark::State& state) {
  SearchSetup s(6);
  for (auto _ : state) {
    s.unit.moveCostGrid.fill(7);
    s.unit.attackRangeGrid.fill(0);
    s.unit.stepDirectionGrid.fill(0);
    benchmark::DoNotOptimize(s.unit.moveCostGrid.data());
  }
}
BENCHMARK(BM_GridResetReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
