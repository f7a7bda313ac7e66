// Sound effects: our own mixer on SDL audio. Every handle is one voice; Play
// restarts it from the beginning. Without an audio device everything still
// works, silently.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "kit/file_source.h"
#include "kit/luna.h"
#include "kit/picture_ahead.h"
#include "kit/recorder.h"
#include "kit/wav.h"

namespace {

// One loaded sound. frames holds interleaved stereo samples, position counts int16 samples into
// frames, and gain runs from 0 to 1 as set by SetVolume.
struct Voice {
  std::vector<int16_t> frames;  // stereo at the mix rate
  size_t position = 0;          // in samples
  bool playing = false;
  float gain = 1.0f;
};

// A handle is an index into voices. A released slot stays as a null entry for reuse, and maxSounds
// caps how far the vector may grow. device 0 means no audio device is open.
struct Mixer {
  uint32_t maxSounds = 240;
  std::vector<std::unique_ptr<Voice>> voices;
  SDL_AudioDeviceID device = 0;
  bool audioInit = false;
};

Mixer& TheMixer() {
  static Mixer m;
  return m;
}

// With no device there is no audio thread to race, so the locks are skipped.
void Lock() {
  if (TheMixer().device) SDL_LockAudioDevice(TheMixer().device);
}
void Unlock() {
  if (TheMixer().device) SDL_UnlockAudioDevice(TheMixer().device);
}

// Runs on SDL's audio thread, which excludes the Lock and Unlock calls below. It sums every
// playing voice in 32 bits, then clamps: two voices at 30000 each sum to 60000 and are written as
// 32767.
void MixCallback(void*, Uint8* stream, int bytes) {
  Mixer& m = TheMixer();
  auto* out = reinterpret_cast<int16_t*>(stream);
  size_t samples = (size_t)bytes / 2;
  // The audio thread's own sum buffer, grown once to the device's block.
  static std::vector<int32_t> acc;
  acc.assign(samples, 0);
  for (auto& vp : m.voices) {
    Voice* v = vp.get();
    if (!v || !v->playing) continue;
    // A voice nearing its end adds only what is left and is silent for the rest of the block, then
    // it stops.
    size_t n = std::min(samples, v->frames.size() - v->position);
    const int16_t* src = v->frames.data() + v->position;
    for (size_t i = 0; i < n; ++i) acc[i] += (int32_t)(src[i] * v->gain);
    v->position += n;
    if (v->position >= v->frames.size()) v->playing = false;
  }
  for (size_t i = 0; i < samples; ++i) out[i] = (int16_t)std::clamp(acc[i], -32768, 32767);
}

// Gives null for a negative, out-of-range or released handle.
Voice* Find(LSOUND sound) {
  Mixer& m = TheMixer();
  if (sound < 0 || (size_t)sound >= m.voices.size()) return nullptr;
  return m.voices[(size_t)sound].get();
}

}  // namespace

void LunaSound::SetAyameFolder(const char*) {}

// Only limits later CreateFromFile calls; slots already beyond the new count are kept.
void LunaSound::SetMaxSounds(uint32_t count) { TheMixer().maxSounds = count; }

bool LunaSound::Initialize() {
  Mixer& m = TheMixer();
  // A failed call leaves device 0, so a later call tries again; audioInit keeps the subsystem from
  // being initialised twice.
  if (m.device) return true;
  // The sound server's client may fork to start a server that is not running.
  kit::DecodingHeldOff forking;
  if (!m.audioInit) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "kit: no audio, running silent: %s\n", SDL_GetError());
      return false;
    }
    m.audioInit = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = (int)kit::kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = MixCallback;
  m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!m.device) {
    std::fprintf(stderr, "kit: no audio device, running silent: %s\n", SDL_GetError());
    return false;
  }
  // The device opens paused, and no callback runs until it is unpaused here.
  SDL_PauseAudioDevice(m.device, 0);
  return true;
}

void LunaSound::Finalize() {
  Mixer& m = TheMixer();
  // The device is closed before the voices are freed, so no callback can touch them; every handle
  // is invalid afterwards.
  if (m.device) SDL_CloseAudioDevice(m.device);
  m.device = 0;
  m.voices.clear();
  if (m.audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.audioInit = false;
}

LSOUND LunaSound::CreateFromFile(const char* path, bool, bool, bool, bool) {
  if (!path) return -1;
  std::vector<uint8_t> bytes;
  if (!kit::LoadFileBytes(path, kit::kMaxWavFileBytes, bytes)) {
    std::fprintf(stderr, "kit: sound cannot be read: %s\n", path);
    return -1;
  }
  kit::PcmSound pcm;
  std::string error;
  if (!kit::DecodeWav(bytes.data(), bytes.size(), pcm, error)) {
    std::fprintf(stderr, "kit: sound %s refused: %s\n", path, error.c_str());
    return -1;
  }
  auto voice = std::make_unique<Voice>();
  voice->frames = kit::ToMixFormat(pcm);
  Mixer& m = TheMixer();
  LSOUND handle = -1;
  // Held because the callback walks voices, and push_back may reallocate the vector under it.
  Lock();
  // The lowest released slot is reused before the vector grows.
  for (size_t i = 0; i < m.voices.size(); ++i) {
    if (!m.voices[i]) {
      m.voices[i] = std::move(voice);
      handle = (LSOUND)i;
      break;
    }
  }
  // When every slot is taken and the cap is reached, the decoded voice is dropped, and -1 is both
  // recorded and returned.
  if (handle < 0 && m.voices.size() < m.maxSounds) {
    m.voices.push_back(std::move(voice));
    handle = (LSOUND)(m.voices.size() - 1);
  }
  Unlock();
  if (handle < 0) std::fprintf(stderr, "kit: no room for sound %s\n", path);
  kit::RecordedCall c;
  c.op = "LunaSound::CreateFromFile";
  c.text = path;
  c.sound = handle;
  kit::RecordCall(c);
  return handle;
}

void LunaSound::Release(LSOUND sound) {
  Mixer& m = TheMixer();
  Lock();
  // Reset under the lock, so the callback never reads a freed voice.
  if (Find(sound)) m.voices[(size_t)sound].reset();
  Unlock();
}

void LunaSound::Play(LSOUND sound, uint32_t) {
  if (sound < 0) return;
  kit::RecordedCall c;
  c.op = "LunaSound::Play";
  c.sound = sound;
  // Recorded before the handle is checked, so a Play of an unknown handle still shows up in a
  // recording.
  kit::RecordCall(c);
  Lock();
  if (Voice* v = Find(sound)) {
    v->position = 0;
    // Without a device nothing consumes the voice, so it is never left playing.
    v->playing = TheMixer().device != 0 && !v->frames.empty();
  }
  Unlock();
}

void LunaSound::Stop(LSOUND sound, uint32_t) {
  Lock();
  if (Voice* v = Find(sound)) v->playing = false;
  Unlock();
}

void LunaSound::SetVolume(LSOUND sound, float volume, uint32_t) {
  if (sound < 0) return;
  if (!(volume >= 0.0f)) volume = 0.0f;  // also catches NaN
  if (volume > 100.0f) volume = 100.0f;
  kit::RecordedCall c;
  c.op = "LunaSound::SetVolume";
  c.sound = sound;
  c.value = volume;
  kit::RecordCall(c);
  Lock();
  // A volume of 50 gives a gain of 0.5, and the callback scales each sample by that.
  if (Voice* v = Find(sound)) v->gain = volume / 100.0f;
  Unlock();
}

bool LunaSound::IsPlaying(LSOUND sound, uint32_t) {
  Lock();
  Voice* v = Find(sound);
  // With no device this is always false, since Play never marks a voice playing then.
  bool playing = v && v->playing;
  Unlock();
  return playing;
}
