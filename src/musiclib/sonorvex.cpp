// The music player library: Ogg Vorbis tracks read through the data folders
// and pack files, mixed into one SDL audio output.
//
// Choices of this library:
//   - a track plays from its start and, at its end, goes on from its start;
//   - SetLoopPoints(a, b) counts sample frames of the track: playing reaches
//     b and goes on from a;
//   - FadeVolume(delay, seconds, target) waits delay seconds, then moves the
//     volume linearly to target over seconds; volumes are kept within 0..1;
//   - CreateSoundPlayer's second argument is not used;
//   - XAudio2LibInit fails when no audio output can be opened; players are
//     then still made, and play nothing.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "files/pack_file_system.h"
#include "musiclib/music_voice.h"
#include "musiclib/sound_player.h"

#define MUSICLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kOutputRate = 44100;

struct Output {
  SDL_AudioDeviceID device = 0;
  bool audioInit = false;
  std::vector<MusicVoice*> voices;  // under the device lock
};
Output g_output;
std::once_flag g_filesOnce;

void EnsureFiles() {
  std::call_once(g_filesOnce, [] { PackFileSystem::Initialize(); });
}

void SDLCALL MixCallback(void*, Uint8* stream, int len) {
  std::memset(stream, 0, static_cast<size_t>(len));
  const size_t frames = static_cast<size_t>(len) / (2 * sizeof(float));
  auto* out = reinterpret_cast<float*>(stream);
  for (MusicVoice* v : g_output.voices) v->MixInto(out, frames);
}

// Runs f with the mixer stopped for the moment (no-op lock without a device).
template <typename F>
void Locked(F&& f) {
  if (g_output.device != 0) SDL_LockAudioDevice(g_output.device);
  f();
  if (g_output.device != 0) SDL_UnlockAudioDevice(g_output.device);
}

class SonorvexPlayer : public SoundPlayer {
 public:
  SonorvexPlayer() : voice_(kOutputRate) {}
  ~SonorvexPlayer() override {
    Locked([this] {
      auto& vs = g_output.voices;
      vs.erase(std::remove(vs.begin(), vs.end(), &voice_), vs.end());
    });
  }

  bool Open(const char* name) {
    if (!voice_.Open(name)) return false;
    Locked([this] { g_output.voices.push_back(&voice_); });
    return true;
  }

  bool Play(uint32_t) override {
    Locked([this] { voice_.SetPlaying(true); });
    return true;
  }
  bool Stop(uint32_t) override {
    Locked([this] { voice_.SetPlaying(false); });
    return true;
  }
  bool SetVolume(float volume, uint32_t) override {
    Locked([&] { voice_.SetVolume(volume); });
    return true;
  }
  bool FadeVolume(float delaySeconds, float seconds, float target, uint32_t) override {
    Locked([&] { voice_.FadeVolume(delaySeconds, seconds, target); });
    return true;
  }
  bool SetLoopPoints(uint32_t loopStart, uint32_t loopEnd) override {
    bool ok = false;
    Locked([&] { ok = voice_.Track().SetLoopPoints(loopStart, loopEnd); });
    return ok;
  }
  void Release() override { delete this; }

 private:
  MusicVoice voice_;
};

}  // namespace

MUSICLIB_EXPORT bool XAudio2LibInit() {
  EnsureFiles();
  if (g_output.device != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  g_output.audioInit = true;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 4096;  // about 93 ms: few wake-ups, fine for music
  want.callback = MixCallback;
  SDL_AudioSpec have{};
  g_output.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_output.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_output.audioInit = false;
    return false;
  }
  SDL_PauseAudioDevice(g_output.device, 0);
  return true;
}

MUSICLIB_EXPORT void XAudio2LibEnd() {
  if (g_output.device != 0) {
    SDL_CloseAudioDevice(g_output.device);
    g_output.device = 0;
  }
  if (g_output.audioInit) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_output.audioInit = false;
  }
  g_output.voices.clear();
}

MUSICLIB_EXPORT bool SetRootPath(int32_t slot, const char* folder, const char* packFile) {
  EnsureFiles();
  if (slot < 0 || static_cast<uint32_t>(slot) >= kPackSlotCount) return false;
  PackFileSystem::RegisterPack(static_cast<uint32_t>(slot), folder, packFile);
  return true;
}

MUSICLIB_EXPORT SoundPlayer* CreateSoundPlayer(const char* fileName, int32_t) {
  EnsureFiles();
  auto* player = new SonorvexPlayer;
  if (!player->Open(fileName)) {
    delete player;
    return nullptr;
  }
  return player;
}

// Chains of players are not offered; the game only asks that these exist.
MUSICLIB_EXPORT void* CreateSoundPlayerChain() { return nullptr; }
MUSICLIB_EXPORT bool CommitChanges(uint32_t) { return true; }
