// One frame of each front-door screen: the update and the filling of its
// sprite and font batches (no graphics device, so nothing is rendered), with
// the shipped pictures and fonts loaded. The goal is at most 0.2 ms of CPU
// per frame; each benchmark reports its frames per CPU second.
//
// Needs data.bin in the game folder: build/game beside build/bench, or the
// folder named by Q_GAME_FOLDER.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_folder.h"
#include "assets/font_table.h"
#include "assets/sprite_table.h"
#include "files/pack_file_source.h"
#include "files/pack_file_system.h"
#include "frame/game_main.h"
#include "input/input.h"
#include "save/system_data.h"
#include "frame/scene.h"
#include "screens/chapter_flow.h"
#include "screens/prep_scene.h"
#include "screens/slot_select.h"
#include "screens/title_scene.h"

namespace {

// Loads the start-up assets once, the way the game does, with the trace
// lines sent to /dev/null.
bool AssetsReady() {
  static int state = 0;  // 0 not tried, 1 ready, 2 failed
  if (state != 0) return state == 1;
  setenv("XDG_DATA_HOME", "/tmp/q_bench_screens_home", 1);
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) cwd[0] = 0;
  if (chdir(GameFolder().c_str()) != 0) {
    state = 2;
    return false;
  }
  std::fflush(stdout);
  const int savedOut = dup(1);
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) dup2(devNull, 1);
  PackFileSystem::Initialize();
  GameInit();
  UsePackFilesForKit();
  LoadGameAssets();
  std::fflush(stdout);
  if (savedOut >= 0) dup2(savedOut, 1);
  if (savedOut >= 0) close(savedOut);
  if (devNull >= 0) close(devNull);
  if (cwd[0] != 0 && chdir(cwd) != 0) std::perror("chdir");
  state = SpriteTable.size() > 40 && SpriteTable[40].texture && FontTable.size() > 6 &&
                  FontTable[FONT_ARASUJI] && FontTable[FONT_BLACK20]
              ? 1
              : 2;
  return state == 1;
}

// Runs `frame` once per iteration; every eighth frame presses a key so the
// screens' key paths are part of the cost.
template <typename Frame>
void RunFrames(benchmark::State& state, ButtonMask key, Frame frame) {
  if (!AssetsReady()) {
    state.SkipWithError("no data set (build/game/data.bin)");
    return;
  }
  uint32_t n = 0;
  for (auto _ : state) {
    InputMasks.pressed = (++n & 7) == 0 ? key : 0;
    frame();
  }
  InputMasks.pressed = 0;
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TitleMenuFrame(benchmark::State& state) {
  g_TitleScene = TitleScene{};
  g_TitleScene.frameCount = 10;
  RunFrames(state, kButtonDown, [] { UpdateTitleScene(); });
}
BENCHMARK(BM_TitleMenuFrame)->MeasureProcessCPUTime()->UseRealTime();

void BM_SlotSelectFrame(benchmark::State& state) {
  g_TitleScene = TitleScene{};
  g_TitleScene.titleMode = TITLE_MODE_SLOT_SELECT;
  SystemData.slotChosen = 0;
  // Half of the slots in use, so the panels draw their chapter texts.
  for (int32_t n = 0; n < kSaveSlotCount; n += 2) SystemData.slotUsed[n] = 1;
  RunFrames(state, kButtonRight, [] { UpdateTitleScene(); });
}
BENCHMARK(BM_SlotSelectFrame)->MeasureProcessCPUTime()->UseRealTime();

void BM_TrialGreetingFrame(benchmark::State& state) {
  g_ChapterProgress.chapter = 0;
  RunFrames(state, 0, [] { UpdateTrialGreetingScene(); });
}
BENCHMARK(BM_TrialGreetingFrame)->MeasureProcessCPUTime()->UseRealTime();

void BM_ChapterCardFrame(benchmark::State& state) {
  RunFrames(state, 0, [] { UpdateChapterTitleScene(); });
}
BENCHMARK(BM_ChapterCardFrame)->MeasureProcessCPUTime()->UseRealTime();

// The preparation screen in its menu, sortie and item modes; its map mode
// draws the battle map, whose frames bench_battle_frame measures.
void PrepFrames(benchmark::State& state, int32_t mode) {
  InitPrepScene();
  CurrentScene = SCENE_PREPARATION;
  g_PrepScene.mode = mode;
  RunFrames(state, kButtonDown, [] { UpdatePrepScene(); });
}

void BM_PrepMenuFrame(benchmark::State& state) { PrepFrames(state, PREP_MENU); }
BENCHMARK(BM_PrepMenuFrame)->MeasureProcessCPUTime()->UseRealTime();

void BM_PrepSortieFrame(benchmark::State& state) { PrepFrames(state, PREP_SORTIE); }
BENCHMARK(BM_PrepSortieFrame)->MeasureProcessCPUTime()->UseRealTime();

void BM_PrepItemFrame(benchmark::State& state) { PrepFrames(state, PREP_ITEMS); }
BENCHMARK(BM_PrepItemFrame)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
