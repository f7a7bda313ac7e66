// Music cost: decoding one second of a track with libvorbisfile (the floor),
// and the whole library playing one track through the audio output, as the
// share of one core the process spends while it plays (goal: at most 1 %).
//
// Makes its own ten-second 44.1 kHz stereo track with sox. The library is
// loaded from the game folder (build/game beside build/bench, or
// Q_GAME_FOLDER). Run with SDL_AUDIODRIVER=dummy where there is no sound card.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "game_folder.h"
#include "musiclib/sound_player.h"

namespace {

// A folder holding data2/BGM/bench.ogg, made once.
const std::string& TrackFolder() {
  static std::string folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/q_bench_music_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return folder;
    folder = pattern;
    const std::string cmd = "mkdir -p " + folder + "/data2/BGM && sox -n -r 44100 -c 2 " + folder +
                            "/data2/BGM/bench.ogg synth 10 pinknoise sine 220-880 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) folder.clear();
  }
  return folder;
}

struct Memory {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};
size_t MemRead(void* p, size_t s, size_t n, void* d) {
  auto* m = static_cast<Memory*>(d);
  size_t k = std::min(n, (m->bytes.size() - m->pos) / s);
  std::memcpy(p, m->bytes.data() + m->pos, k * s);
  m->pos += k * s;
  return k;
}
int MemSeek(void* d, ogg_int64_t o, int w) {
  auto* m = static_cast<Memory*>(d);
  int64_t base = w == SEEK_SET ? 0 : (w == SEEK_CUR ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->bytes.size()));
  if (base + o < 0 || base + o > static_cast<int64_t>(m->bytes.size())) return -1;
  m->pos = static_cast<size_t>(base + o);
  return 0;
}
long MemTell(void* d) { return static_cast<long>(static_cast<Memory*>(d)->pos); }

void BM_DecodeOneSecond(benchmark::State& state) {
  if (TrackFolder().empty()) {
    state.SkipWithError("sox could not make the track");
    return;
  }
  Memory mem;
  std::ifstream in(TrackFolder() + "/data2/BGM/bench.ogg", std::ios::binary);
  mem.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  OggVorbis_File vf;
  const ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) {
    state.SkipWithError("not an Ogg");
    return;
  }
  for (auto _ : state) {
    long frames = 0;
    while (frames < 44100) {
      float** pcm;
      int section;
      long n = ov_read_float(&vf, &pcm, 4096, &section);
      if (n <= 0) {
        ov_pcm_seek(&vf, 0);
        continue;
      }
      benchmark::DoNotOptimize(pcm[0][0]);
      frames += n;
    }
  }
  ov_clear(&vf);
  state.SetLabel("time per second of music = share of one core");
}
BENCHMARK(BM_DecodeOneSecond)->Unit(benchmark::kMillisecond);

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void BM_PlayOneTrack(benchmark::State& state) {
  const std::string lib = GameFolder() + "/" MUSIC_LIBRARY_FILE_NAME;
  void* module = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr || TrackFolder().empty()) {
    state.SkipWithError("no music library or no track");
    return;
  }
  auto init = reinterpret_cast<XAudio2LibInitFn>(dlsym(module, "XAudio2LibInit"));
  auto end = reinterpret_cast<XAudio2LibEndFn>(dlsym(module, "XAudio2LibEnd"));
  auto root = reinterpret_cast<SetRootPathFn>(dlsym(module, "SetRootPath"));
  auto create = reinterpret_cast<CreateSoundPlayerFn>(dlsym(module, "CreateSoundPlayer"));
  if (!init()) {
    state.SkipWithError("no audio output");
    return;
  }
  const std::string data2 = TrackFolder() + "/data2";
  root(0, data2.c_str(), "none.bin");
  // First the output alone, with nothing to play: what SDL's audio thread
  // costs by itself, to set against the playing track below.
  {
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["idle_output_cpu_percent"] = (CpuSeconds() - cpu0) / wall * 100;
  }
  double share = 0;
  for (auto _ : state) {
    SoundPlayer* player = create("BGM/bench.ogg", 1);
    if (player == nullptr) {
      state.SkipWithError("track not found");
      break;
    }
    player->SetVolume(0.5f, 0);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    player->Play(0);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    share = (CpuSeconds() - cpu0) / wall;
    player->Stop(0);
    player->Release();
    state.SetIterationTime(wall);
  }
  end();
  dlclose(module);
  state.counters["cpu_percent_of_one_core"] = share * 100;
}
BENCHMARK(BM_PlayOneTrack)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
