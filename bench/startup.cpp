// Start-up cost: from the start of the program's run to its first presented
// frame with the data set in the program folder, against what the platform
// alone takes to get there (SDL video, the window and its GL context, every
// start-up texture uploaded, one present) and against merely reading and
// decoding the same pictures, font files and sounds. Also the memory held at
// the first frame, the game's against the platform's.
//
// Needs data.bin (or data/ and data2/) in the game folder: build/game beside
// build/bench, or the folder named by Q_GAME_FOLDER.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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
#include "kit/texture_internal.h"
#include "kit/wav.h"
#include "kit/window.h"
#include "text/font_sprite.h"

namespace {

using Clock = std::chrono::steady_clock;

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

// One start, from its first call to its first present.
struct StartMeasure {
  Clock::time_point start;
  Clock::time_point firstPresent;
  bool presented = false;
  long rssKb = 0;   // resident right after the first present
  long peakKb = 0;  // the process's peak by then
  uint64_t textureBytes = 0;   // held by the textures made by then, padded
  uint64_t uploadedBytes = 0;  // of those, the ones GL has a copy of

  void NotePresent() {
    firstPresent = Clock::now();
    presented = true;
    rssKb = StatusKb("VmRSS:");
    peakKb = StatusKb("VmHWM:");
  }
};

// Times one start per iteration. The first is the one a real start makes:
// later runs in this process find libraries loaded and some memory left over
// from the runs before, so its time and the process's peak memory at its first
// present are reported apart. False (the benchmark skipped) when a start
// presented nothing.
template <typename OneStart>
bool TimeStarts(benchmark::State& state, OneStart oneStart) {
  StartMeasure first;
  StartMeasure last;
  for (auto _ : state) {
    const StartMeasure run = oneStart();
    if (!run.presented) {
      state.SkipWithError("no frame was presented (no window or no data)");
      return false;
    }
    if (!first.presented) first = run;
    last = run;
    state.SetIterationTime(std::chrono::duration<double>(run.firstPresent - run.start).count());
  }
  state.counters["first_run_ms"] =
      std::chrono::duration<double, std::milli>(first.firstPresent - first.start).count();
  state.counters["texture_MB"] = static_cast<double>(last.textureBytes) / (1 << 20);
  state.counters["uploaded_MB"] = static_cast<double>(last.uploadedBytes) / (1 << 20);
  state.counters["peak_rss_MB"] = static_cast<double>(first.peakKb) / 1024;
  state.counters["rss_first_frame_MB"] = static_cast<double>(first.rssKb) / 1024;
  state.counters["peak_rss_all_runs_MB"] = static_cast<double>(StatusKb("VmHWM:")) / 1024;
  return true;
}

// The game's packs opened from the game folder as the game opens them, for as
// long as this lives; the working folder is restored after.
class GamePacks {
 public:
  GamePacks() {
    if (getcwd(cwd_, sizeof(cwd_)) == nullptr) cwd_[0] = 0;
    if (chdir(GameFolder().c_str()) != 0) return;
    PackFileSystem::Initialize();
    PackFileSystem::RegisterPack(0, "data2", "data2.bin");
    PackFileSystem::RegisterPack(1, "data", "data.bin");
    open_ = true;
  }
  ~GamePacks() {
    if (open_) PackFileSystem::Finalize();
    if (cwd_[0] != 0 && chdir(cwd_) != 0) std::perror("chdir");
  }
  GamePacks(const GamePacks&) = delete;
  GamePacks& operator=(const GamePacks&) = delete;
  // False when there is no game folder.
  bool open() const { return open_; }

 private:
  char cwd_[4096];
  bool open_ = false;
};

std::vector<std::string> g_loadedNames;  // every file the kit read during start-up
StartMeasure g_gameStart;
int g_hookCalls = 0;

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

// The padded bytes of every texture the game holds, and of those GL has
// taken so far (a texture goes to GL at its first draw).
void NoteLoadedTextureBytes(StartMeasure& run) {
  std::set<LTEXTURE> textures;
  for (const SpriteSlot& s : SpriteTable)
    if (s.texture != nullptr) textures.insert(s.texture);
  for (CFontSprite2D* f : FontTable) {
    if (f == nullptr) continue;
    for (int32_t i = 0; i < f->GetSheetCount(); ++i)
      if (f->GetSheetTexture(i) != nullptr) textures.insert(f->GetSheetTexture(i));
  }
  for (LTEXTURE t : textures) {
    const uint64_t bytes = uint64_t{t->textureWidth} * t->textureHeight * 4;
    run.textureBytes += bytes;
    if (t->name != 0 && t->generation == kit::Device().generation) run.uploadedBytes += bytes;
  }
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
  g_gameStart = StartMeasure();
  Application::SetFrameHook([] {
    // The first call comes before frame 1, the second right after its present.
    if (++g_hookCalls == 2) {
      g_gameStart.NotePresent();
      NoteLoadedTextureBytes(g_gameStart);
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
  g_gameStart.start = Clock::now();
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
  if (!TimeStarts(state, [decodeAhead] {
        RunToFirstFrame(decodeAhead);
        return g_gameStart;
      }))
    return;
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

// The sides of one start-up texture: the picture's, and GL's padded as the
// kit pads them.
struct TextureSize {
  uint32_t width, height, textureWidth, textureHeight;
};

// Every texture the start-up makes, once each as the kit shares them: the
// game's own start-up picture list, each picture's size read from its file
// through the packs. Read in a child process, so that reading the data leaves
// nothing in this process's memory or in its peak. Empty without a data set.
std::vector<TextureSize> StartupTextureSizes() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::vector<TextureSize> sizes;
    GamePacks packs;
    if (packs.open()) {
      UsePackFilesForKit();
      std::set<std::string> made;
      for (const std::string& path : StartupPicturePaths()) {
        const std::string key = kit::ResolveFileName(path);
        std::vector<uint8_t> bytes;
        if (key.empty() || !made.insert(key).second ||
            !kit::LoadFileBytes(path, kit::kMaxPictureFileBytes, bytes))
          continue;
        TextureSize size{};
        std::string error;
        // The header is enough: the reader stops once the target refuses.
        kit::DecodeImageTo(
            bytes.data(), bytes.size(),
            [&size](uint32_t w, uint32_t h, size_t&) -> uint8_t* {
              size = {w, h, kit::NextPowerOfTwo(w), kit::NextPowerOfTwo(h)};
              return nullptr;
            },
            error);
        if (size.width != 0) sizes.push_back(size);
      }
    }
    const char* out = reinterpret_cast<const char*>(sizes.data());
    size_t left = sizes.size() * sizeof(TextureSize);
    while (left > 0) {
      const ssize_t n = write(pipeFds[1], out, left);
      if (n <= 0) break;
      out += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  std::vector<char> bytes;
  char block[4096];
  for (ssize_t n; child > 0 && (n = read(pipeFds[0], block, sizeof(block))) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  close(pipeFds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  std::vector<TextureSize> sizes(bytes.size() / sizeof(TextureSize));
  std::memcpy(sizes.data(), bytes.data(), sizes.size() * sizeof(TextureSize));
  return sizes;
}

// The platform's part of a start, done as the kit does it and nothing more:
// SDL video, the game's window and its GL context, every start-up texture
// uploaded through the kit's own upload path (each picture's pixels in memory
// until GL has its copy, as a decoded picture is), one clear and one present.
StartMeasure PlatformToFirstPresent(const std::vector<TextureSize>& sizes) {
  StartMeasure run;
  run.start = Clock::now();
  if (!Luna3D::Initialize()) return run;
  std::vector<std::unique_ptr<CTexture>> textures;
  if (kit::CreateMainWindow("", kGameScreenWidth, kGameScreenHeight, true, "")) {
    kit::TakeInputFocus();
    if (Luna3D::CreateDevice()) {
      for (const TextureSize& size : sizes) {
        auto texture = std::make_unique<CTexture>();
        texture->width = size.width;
        texture->height = size.height;
        texture->textureWidth = size.textureWidth;
        texture->textureHeight = size.textureHeight;
        const size_t pixelBytes = size_t{size.width} * size.height * 4;
        if (!texture->pixels.Allocate(pixelBytes)) break;
        texture->pixels.Prefault(pixelBytes);
        kit::BindTextureForDraw(texture.get());
        const uint64_t textureBytes = uint64_t{size.textureWidth} * size.textureHeight * 4;
        run.textureBytes += textureBytes;
        if (texture->name != 0) run.uploadedBytes += textureBytes;
        textures.push_back(std::move(texture));
      }
      Luna3D::Clear(LUNA_CLEAR_TARGET | LUNA_CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0, nullptr);
      Luna3D::Present(nullptr);
      run.NotePresent();
    }
  }
  // The window goes with its context and every texture in it.
  Luna3D::Finalize();
  return run;
}

// The floor under the game's start on this platform, measured as the game's
// start is: from the first call to the first present, one start per
// iteration, the process's peak at the first start's present.
void BM_PlatformToFirstPresent(benchmark::State& state) {
  const std::vector<TextureSize> sizes = StartupTextureSizes();
  if (sizes.empty()) {
    state.SkipWithError("no data set: the start-up pictures' sizes are unknown");
    return;
  }
  if (!TimeStarts(state, [&sizes] { return PlatformToFirstPresent(sizes); })) return;
  state.counters["textures"] = static_cast<double>(sizes.size());
}
BENCHMARK(BM_PlatformToFirstPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    state.SetIterationTime(
        std::chrono::duration<double>(g_lastFrame - g_gameStart.firstPresent).count() / kFrames);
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
  GamePacks packs;
  if (!packs.open()) {
    state.SkipWithError("no game folder");
    return;
  }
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
  GamePacks packs;
  if (!packs.open()) {
    state.SkipWithError("no game folder");
    return;
  }
  UsePackFilesForKit();
  for (auto _ : state) perPicture(names);
  kit::SetFileSource(nullptr, nullptr);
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
