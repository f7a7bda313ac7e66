// One whole battle frame: the phase machine's update and the filling of every
// sprite and font batch by its drawing (no window, so nothing is submitted
// to GL), on the shipped stage and on a full 100 x 100 stage. The grid
// rebuild alone is the reference for the fixed per-frame cost.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "assets/font_table.h"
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

std::string GameFolder() {
  if (const char* env = std::getenv("Q_GAME_FOLDER")) return env;
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.find_last_of('/')) + "/../game";
}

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

CObjectChip Chip(int32_t kind, int32_t x, int32_t y) {
  CObjectChip c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  return c;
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
    SpawnEnemyFromChip(Chip(1 + i % 30, 10 + (i % 10) * 8, 20 + (i / 10) * 15), field, i);
  }
  for (int32_t i = 0; i < 100; ++i) {
    SpawnObstacleFromChip(Chip(100, (i * 37) % 100, 8 + (i * 53) % 90), field, 50);
  }
  for (int32_t i = 0; i < 20; ++i) PlaceTrapAtCell(4 + i * 4, 7, field, kTrapKindBearTrap);
  RestOnFirstPlayer();
  RunFrames(state);
  FreeStageUnits(field);
}
BENCHMARK(BM_BattleFrameFullStage)->Unit(benchmark::kMicrosecond);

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
