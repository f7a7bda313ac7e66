// Start-up cost: from the start of the program's run to its first presented
// frame with the data set in the program folder, against the floor of merely
// reading and decoding the same pictures, font files and sounds. Also the
// memory held once every start-up asset is loaded.
//
// Needs data.bin (or data/ and data2/) in the game folder: build/game beside
// build/bench, or the folder named by Q_GAME_FOLDER.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game_folder.h"
#include "assets/font_table.h"
#include "assets/sprite_table.h"
#include "files/pack_file_source.h"
#include "files/pack_file_system.h"
#include "frame/application.h"
#include "frame/game_main.h"
#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/picture_ahead.h"
#include "kit/wav.h"
#include "text/font_sprite.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> g_loadedNames;  // every file the kit read during start-up
Clock::time_point g_runStart;
Clock::time_point g_firstFrame;
int g_hookCalls = 0;
uint64_t g_textureBytes = 0;
long g_rssAtFirstFrameKb = 0;   // resident once the first frame is presented
long g_peakAtFirstFrameKb = 0;  // the process's peak by then

bool BenchInit() {
  const bool ok = GameInit();
  // Let every read through the kit be noted, then served as the game does.
  kit::SetFileSource(
      [](const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
        g_loadedNames.push_back(name);
        return LoadThroughPacks(name, maxBytes, bytes);
      },
      ResolveThroughPacks);
  return ok;
}

// The start as the game makes it, pictures decoded ahead on every core. The
// file source is the game's own: the workers read while GameInit returns.
bool BenchInitDecodingAhead() { return GameInit(); }

uint64_t LoadedTextureBytes() {
  std::set<LTEXTURE> textures;
  for (const SpriteSlot& s : SpriteTable)
    if (s.texture != nullptr) textures.insert(s.texture);
  for (CFontSprite2D* f : FontTable) {
    if (f == nullptr) continue;
    for (int32_t i = 0; i < f->GetSheetCount(); ++i)
      if (f->GetSheetTexture(i) != nullptr) textures.insert(f->GetSheetTexture(i));
  }
  uint64_t bytes = 0;
  for (LTEXTURE t : textures)
    bytes += uint64_t{LunaTexture::GetTextureWidth(t)} * LunaTexture::GetTextureHeight(t) * 4;
  return bytes;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// After the first frame, `g_moreFrames` more run before the run ends.
int g_moreFrames = 0;
Clock::time_point g_lastFrame;
double g_cpuAtFirstFrame = 0, g_cpuAtLastFrame = 0;

void RunToFirstFrame(bool decodeAhead) {
  // One thread: every picture read and decoded where the slot asks for it,
  // as before decoding ahead, with every file read noted.
  kit::SetDecodeAheadThreads(decodeAhead ? -1 : 0);
  Application::ResetForTesting();
  Application::SetGameCallbacks(decodeAhead ? BenchInitDecodingAhead : BenchInit, GameMain,
                                GameMessageHook);
  Application::SetProgramFolderForTesting(GameFolder());
  Application::SetUnpacedForTesting(true);
  Application::SetSingleInstanceCheck(false);
  g_hookCalls = 0;
  g_loadedNames.clear();
  Application::SetFrameHook([] {
    // The first call comes before frame 1, the second right after its present.
    if (++g_hookCalls == 2) {
      g_firstFrame = Clock::now();
      g_textureBytes = LoadedTextureBytes();
      g_rssAtFirstFrameKb = StatusKb("VmRSS:");
      g_peakAtFirstFrameKb = StatusKb("VmHWM:");
      g_cpuAtFirstFrame = ThreadCpuSeconds();
    }
    if (g_hookCalls == 2 + g_moreFrames) {
      g_lastFrame = Clock::now();
      g_cpuAtLastFrame = ThreadCpuSeconds();
      return false;
    }
    return true;
  });
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) cwd[0] = 0;
  // The trace lines would flood the report: standard output goes to
  // /dev/null for the run.
  std::fflush(stdout);
  const int savedOut = dup(1);
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) dup2(devNull, 1);
  g_runStart = Clock::now();
  Application::Run(nullptr, 0, nullptr);
  std::fflush(stdout);
  if (savedOut >= 0) dup2(savedOut, 1);
  if (savedOut >= 0) close(savedOut);
  if (devNull >= 0) close(devNull);
  if (cwd[0] != 0 && chdir(cwd) != 0) std::perror("chdir");
  Application::ResetForTesting();
  kit::SetDecodeAheadThreads(-1);
}

void StartupToFirstFrame(benchmark::State& state, bool decodeAhead) {
  setenv("XDG_DATA_HOME", "/tmp/q_bench_startup_home", 1);
  // A machine without sound hardware would have the music library show its
  // box on every start; unless told otherwise, sound goes to SDL's file
  // driver writing /dev/null, which takes both devices as a sound card would.
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  // The first run is the one a real start makes: later runs in this process
  // find libraries loaded and some memory left over from the runs before.
  double firstRunMs = 0;
  long firstRunPeakKb = 0, firstRunRssKb = 0;
  for (auto _ : state) {
    RunToFirstFrame(decodeAhead);
    if (g_hookCalls < 2) {
      state.SkipWithError("no frame was presented (no window or no data)");
      return;
    }
    const double seconds = std::chrono::duration<double>(g_firstFrame - g_runStart).count();
    if (firstRunPeakKb == 0) {
      firstRunMs = seconds * 1000;
      firstRunPeakKb = g_peakAtFirstFrameKb;
      firstRunRssKb = g_rssAtFirstFrameKb;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["first_run_ms"] = firstRunMs;
  state.counters["texture_MB"] = static_cast<double>(g_textureBytes) / (1 << 20);
  state.counters["peak_rss_MB"] = static_cast<double>(firstRunPeakKb) / 1024;
  state.counters["rss_first_frame_MB"] = static_cast<double>(firstRunRssKb) / 1024;
  state.counters["peak_rss_all_runs_MB"] = static_cast<double>(StatusKb("VmHWM:")) / 1024;
  state.counters["rss_budget_MB"] = static_cast<double>(g_textureBytes) / (1 << 20) + 40;
  if (!decodeAhead) state.counters["files_read"] = static_cast<double>(g_loadedNames.size());
}

// As before decoding ahead: the reference for the gain. Runs first, and notes
// the files read for the floor below.
void BM_StartupToFirstFrameOneThread(benchmark::State& state) { StartupToFirstFrame(state, false); }
BENCHMARK(BM_StartupToFirstFrameOneThread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_StartupToFirstFrame(benchmark::State& state) { StartupToFirstFrame(state, true); }
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Whole title frames after the first, unpaced, GL included: the update, the
// batches' upload and drawing in the GL driver (llvmpipe under Xvfb here) and
// the present. Time per frame (wall), and the main thread's CPU per frame.
void BM_TitleFrameWithGl(benchmark::State& state) {
  setenv("XDG_DATA_HOME", "/tmp/q_bench_startup_home", 1);
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  constexpr int kFrames = 120;
  g_moreFrames = kFrames;
  double cpu = 0;
  for (auto _ : state) {
    RunToFirstFrame(true);
    if (g_hookCalls < 2 + kFrames) {
      state.SkipWithError("the frames were not presented (no window or no data)");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(g_lastFrame - g_firstFrame).count() / kFrames);
    cpu += (g_cpuAtLastFrame - g_cpuAtFirstFrame) / kFrames;
  }
  g_moreFrames = 0;
  state.counters["main_cpu_per_frame_ms"] =
      cpu * 1000 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_TitleFrameWithGl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same files read through the pack lookup and decoded, with
// nothing uploaded or drawn.
void BM_ReadAndDecodeStartupFiles(benchmark::State& state) {
  if (g_loadedNames.empty()) RunToFirstFrame(false);
  std::vector<std::string> names = g_loadedNames;
  for (const char* f : {"font_white.lfd", "font_blown.lfd", "font_black20.lfd", "font_black18.lfd",
                        "font_white18.lfd", "font_white22.lfd", "font_arasuji.lfd"})
    names.push_back(f);
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) cwd[0] = 0;
  if (chdir(GameFolder().c_str()) != 0) {
    state.SkipWithError("no game folder");
    return;
  }
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, "data2", "data2.bin");
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& name : names) {
      uint8_t* buffer = nullptr;
      uint32_t size = 0;
      if (!PackFileSystem::Load(name.c_str(), &buffer, &size) || buffer == nullptr) continue;
      bytes += size;
      std::string error;
      const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
      if (ext == ".wav") {
        kit::PcmSound pcm;
        if (kit::DecodeWav(buffer, size, pcm, error))
          benchmark::DoNotOptimize(kit::ToMixFormat(pcm).data());
      } else if (ext != ".lfd") {
        kit::Image image;
        if (kit::DecodeImage(buffer, size, image, error))
          benchmark::DoNotOptimize(image.rgba.data());
      }
      delete[] buffer;
    }
  }
  PackFileSystem::Finalize();
  if (cwd[0] != 0 && chdir(cwd) != 0) std::perror("chdir");
  state.counters["files"] = static_cast<double>(names.size());
  state.counters["bytes_read_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_ReadAndDecodeStartupFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

// The texture path alone, without a window: every start-up picture made into
// a texture through the kit and released, against decoding the same pictures
// into plain buffers. The difference is what padding and texture memory cost.
bool IsPicture(const std::string& name) {
  const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
  return ext == ".png" || ext == ".jpg" || ext == ".tga" || ext == ".PNG" || ext == ".JPG" ||
         ext == ".TGA";
}

template <typename PerPicture>
void ForEachStartupPicture(benchmark::State& state, PerPicture perPicture) {
  if (g_loadedNames.empty()) RunToFirstFrame(false);
  std::vector<std::string> names;
  for (const std::string& name : g_loadedNames)
    if (IsPicture(name)) names.push_back(name);
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) cwd[0] = 0;
  if (chdir(GameFolder().c_str()) != 0) {
    state.SkipWithError("no game folder");
    return;
  }
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, "data2", "data2.bin");
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  UsePackFilesForKit();
  for (auto _ : state) perPicture(names);
  kit::SetFileSource(nullptr, nullptr);
  PackFileSystem::Finalize();
  if (cwd[0] != 0 && chdir(cwd) != 0) std::perror("chdir");
  state.counters["pictures"] = static_cast<double>(names.size());
}

void BM_StartupPicturesAsTextures(benchmark::State& state) {
  ForEachStartupPicture(state, [](const std::vector<std::string>& names) {
    std::vector<LTEXTURE> textures;
    for (const std::string& name : names)
      textures.push_back(LunaTexture::CreateFromFile(name.c_str(), 0, 0));
    for (LTEXTURE t : textures) LunaTexture::Release(t);
  });
}
BENCHMARK(BM_StartupPicturesAsTextures)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupPicturesDecoded(benchmark::State& state) {
  ForEachStartupPicture(state, [](const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      std::vector<uint8_t> bytes;
      kit::Image image;
      std::string error;
      if (kit::LoadFileBytes(name.c_str(), kit::kMaxPictureFileBytes, bytes) &&
          kit::DecodeImage(bytes.data(), bytes.size(), image, error))
        benchmark::DoNotOptimize(image.rgba.data());
    }
  });
}
BENCHMARK(BM_StartupPicturesDecoded)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
