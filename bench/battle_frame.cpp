// One whole battle frame: the phase machine's update and the filling of every
// sprite and font batch by its drawing (no window, so nothing is submitted
// to GL), on the shipped stage and on a full 100 x 100 stage. The grid
// rebuild alone is the reference for the fixed per-frame cost.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "enemy_phase_world.h"
#include "game_folder.h"
#include "assets/font_table.h"
#include "battle/ai/enemy_turn.h"
#include "battle/combat/combat_exchange.h"
#include "assets/sprite_table.h"
#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "files/pack_file_source.h"
#include "files/pack_file_system.h"
#include "frame/scene.h"
#include "input/input.h"

namespace {

// The game's pictures, fonts and roster, read from the data set once.
bool LoadAssetsOnce() {
  static bool loaded = false;
  static bool ok = false;
  if (loaded) return ok;
  loaded = true;
  char home[] = "/tmp/bench_battle_frame_XXXXXX";
  if (mkdtemp(home) == nullptr) return false;
  setenv("XDG_DATA_HOME", home, 1);
  if (chdir(GameFolder().c_str()) != 0) return false;
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, "data2", "data2.bin");
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  UsePackFilesForKit();
  SpriteSlotCount = kSpriteSlotCount;
  ResizeSpriteTable();
  ResizeFontTable();
  LoadGameAssets();
  ok = true;
  return ok;
}

// The free cursor resting on the first player: the phase that runs most,
// with its range search and every unit's stats each frame.
void RestOnFirstPlayer() {
  CurrentScene = SCENE_BATTLE;
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  const CPlayerCharacter* first = g_BattleField.players[0];
  g_MapCursor.cursorX = first->cellX;
  g_MapCursor.cursorY = first->cellY;
  UpdateInputMasks(0);
  UpdateInputMasks(0);
}

void RunFrames(benchmark::State& state) {
  for (auto _ : state) {
    UpdateBattleScene();
    benchmark::ClobberMemory();
  }
  // What one frame queued, so a frame that drew nothing shows.
  double vertices = 0;
  for (const SpriteSlot& slot : SpriteTable) {
    if (slot.sprite != nullptr) vertices += LunaSprite::GetVertexCount(slot.sprite);
  }
  state.counters["vertices"] = vertices;
}

void BM_BattleFrameShippedStage(benchmark::State& state) {
  if (!LoadAssetsOnce()) {
    state.SkipWithError("no data set");
    return;
  }
  StartBattle();
  RestOnFirstPlayer();
  RunFrames(state);
  FreeStageUnits(g_BattleField);
}
BENCHMARK(BM_BattleFrameShippedStage)->Unit(benchmark::kMicrosecond);

// 100 x 100 cells: 14 players, 50 enemies, 100 walls, 20 bear traps.
void BM_BattleFrameFullStage(benchmark::State& state) {
  if (!LoadAssetsOnce()) {
    state.SkipWithError("no data set");
    return;
  }
  StartBattle();
  BattleField& field = g_BattleField;
  FreeStageUnits(field);
  MapBounds.maxX = 99;
  MapBounds.maxY = 99;
  for (CPlayerCharacter* p : field.players) {
    p->deployed = 1;
    SetGridPosition(p, 5 + p->id, 5);
  }
  for (int32_t i = 0; i < 50; ++i) {
    SpawnEnemyFromChip(BenchChip(1 + i % 30, 10 + (i % 10) * 8, 20 + (i / 10) * 15), field, i);
  }
  for (int32_t i = 0; i < 100; ++i) {
    SpawnObstacleFromChip(BenchChip(100, (i * 37) % 100, 8 + (i * 53) % 90), field, 50);
  }
  for (int32_t i = 0; i < 20; ++i) PlaceTrapAtCell(4 + i * 4, 7, field, kTrapKindBearTrap);
  RestOnFirstPlayer();
  RunFrames(state);
  FreeStageUnits(field);
}
BENCHMARK(BM_BattleFrameFullStage)->Unit(benchmark::kMicrosecond);

// The forecast open over the shipped stage: the HUD and the combat window,
// the first player with a sword facing an enemy next to it.
void BM_BattleFrameCombatWindow(benchmark::State& state) {
  if (!LoadAssetsOnce()) {
    state.SkipWithError("no data set");
    return;
  }
  StartBattle();
  CPlayerCharacter* p = g_BattleField.players[0];
  p->AddItem(AddPartyItem(g_ItemStore, 10));
  p->UpdateBattleStats();
  CEnemyCharacter* e = SpawnEnemyFromChip(BenchChip(1, p->cellX + 1, p->cellY, 1, 0), g_BattleField,
                                          static_cast<int32_t>(g_BattleField.enemies.size()));
  e->UpdateBattleStats();
  RestOnFirstPlayer();
  g_CombatExchange.unit2Id = p->id;
  g_CombatExchange.targetKind = kTargetEnemy;
  ResetCombatWindowLayout();
  g_BattleScene.phase = PHASE_FORECAST;
  g_BattleScene.phaseFrame = 10;
  for (int i = 0; i < 60; ++i) UpdateBattleScene();  // the window has slid in
  if (g_BattleScene.phase != PHASE_FORECAST || p->targetCount == 0) {
    state.SkipWithError("the forecast did not open on the enemy");
    FreeStageUnits(g_BattleField);
    return;
  }
  RunFrames(state);
  FreeStageUnits(g_BattleField);
}
BENCHMARK(BM_BattleFrameCombatWindow)->Unit(benchmark::kMicrosecond);

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The enemy phase with 30 enemies (enemy_phase_world.h), the whole map and
// HUD drawn. Each iteration is one enemy's two heaviest frames, its range
// search and its plan; the time reported (thread CPU) is the heavier of the
// two, so the figure is the heaviest frame of the phase.
void BM_EnemyPhaseFrame(benchmark::State& state) {
  if (!LoadAssetsOnce()) {
    state.SkipWithError("no data set");
    return;
  }
  StartBattle();
  SetUpEnemyPhaseWorld();
  CurrentScene = SCENE_BATTLE;
  g_BattleScene.phase = PHASE_ENEMY_TURN;
  UpdateInputMasks(0);
  UpdateInputMasks(0);
  BattleField& field = g_BattleField;
  int32_t next = 0;
  double rangeSeconds = 0, planSeconds = 0;
  for (auto _ : state) {
    field.enemyTurn.actingEnemy = next;
    next = (next + 1) % 30;
    double heaviest = 0;
    for (int32_t step : {ENEMY_STEP_RANGE, ENEMY_STEP_PLAN}) {
      field.enemyTurn.enemyTurnStep = step;
      const double start = ThreadSeconds();
      UpdateBattleScene();
      const double spent = ThreadSeconds() - start;
      (step == ENEMY_STEP_RANGE ? rangeSeconds : planSeconds) += spent;
      heaviest = std::max(heaviest, spent);
    }
    state.SetIterationTime(heaviest);
  }
  if (g_BattleScene.phase != PHASE_ENEMY_TURN) state.SkipWithError("the enemy phase ended");
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["range_frame_us"] = rangeSeconds / n * 1e6;
  state.counters["plan_frame_us"] = planSeconds / n * 1e6;
  FreeStageUnits(field);
}
BENCHMARK(BM_EnemyPhaseFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reference: the grid rebuild alone on the full stage's lists.
void BM_GridRebuildReference(benchmark::State& state) {
  for (auto _ : state) {
    RebuildOccupancyGrids(g_BattleField);
    benchmark::DoNotOptimize(g_BattleField.unitSideGrid.data());
  }
}
BENCHMARK(BM_GridRebuildReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
