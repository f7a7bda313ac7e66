/*
 * Adds one track to the stereo float output. When the track is already stereo at the output rate,
 * Open marks it direct. Otherwise decoded frames pass through an SDL audio stream for conversion.
 * MixInto gets converted frames into converted_, and AddScaled adds them at the current volume.
 * While a fade runs, StepVolume moves it on once per output frame, so fade timing follows output
 * time even when the track gives fewer frames. SetVolume ends any running fade.
 */
#include "musiclib/music_voice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}
// Frames decoded for each refill of the conversion stream.
constexpr size_t kDecodeFrames = 1024;
}  // namespace

MusicVoice::MusicVoice(int outputRate) : outputRate_(outputRate) {}

MusicVoice::~MusicVoice() {
  if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
}

bool MusicVoice::Open(const char* name) {
  if (!track_.Open(name)) return false;
  // A stereo track at the output rate needs no conversion.
  if (track_.Channels() == 2 && track_.SampleRate() == outputRate_) {
    direct_ = true;
    return true;
  }
  // The output is always stereo: mono is spread to both sides, more channels
  // are folded down by SDL.
  stream_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(track_.Channels()),
                               static_cast<int>(track_.SampleRate()), AUDIO_F32SYS, 2,
                               outputRate_);
  return stream_ != nullptr;
}

void MusicVoice::SetVolume(float volume) {
  volume_ = Clamp01(volume);
  fading_ = false;
}

void MusicVoice::FadeVolume(float delaySeconds, float seconds, float target) {
  const double rate = outputRate_;
  // Example: a delay of 0.5 s at 48000 Hz holds the volume for 24000 output frames before the fade
  // moves.
  fadeDelay_ = delaySeconds > 0 ? static_cast<uint64_t>(std::llround(delaySeconds * rate)) : 0;
  fadeLength_ = seconds > 0 ? static_cast<uint64_t>(std::llround(seconds * rate)) : 0;
  fadeDone_ = 0;
  fadeFrom_ = volume_;
  fadeTo_ = Clamp01(target);
  fading_ = true;
  // With no delay and no length the target is set at once and no fade stays pending.
  if (fadeDelay_ == 0 && fadeLength_ == 0) {
    volume_ = fadeTo_;
    fading_ = false;
  }
}

void MusicVoice::StepVolume() {
  if (!fading_) return;
  if (fadeDelay_ > 0) {
    --fadeDelay_;
    return;
  }
  ++fadeDone_;
  if (fadeDone_ >= fadeLength_) {
    volume_ = fadeTo_;
    fading_ = false;
    return;
  }
  // Example: 1.0 to 0.0 over 4 frames gives 0.75, 0.5, 0.25, and exactly 0 on the fourth step.
  volume_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * static_cast<float>(fadeDone_) /
                            static_cast<float>(fadeLength_);
}

void MusicVoice::MixInto(float* out, size_t frames) {
  if (!playing_) return;
  if (direct_) {
    converted_.resize(frames * 2);
    const size_t got = track_.Read(converted_.data(), frames);
    AddScaled(out, got, frames);
    return;
  }
  if (stream_ == nullptr) {
    // Without a stream nothing is heard, but the fade still moves on with output time.
    for (size_t i = 0; i < frames; ++i) StepVolume();
    return;
  }
  const int channels = track_.Channels();
  const int needBytes = static_cast<int>(frames * 2 * sizeof(float));
  int rounds = 0;
  // Refills until enough converted bytes wait, giving up after 64 rounds.
  while (SDL_AudioStreamAvailable(stream_) < needBytes && rounds++ < 64) {
    decoded_.resize(kDecodeFrames * static_cast<size_t>(channels));
    const size_t got = track_.Read(decoded_.data(), kDecodeFrames);
    if (got == 0) break;
    SDL_AudioStreamPut(stream_, decoded_.data(),
                       static_cast<int>(got * static_cast<size_t>(channels) * sizeof(float)));
  }
  converted_.resize(frames * 2);
  const int gotBytes = SDL_AudioStreamGet(stream_, converted_.data(), needBytes);
  // Leftover bytes short of a whole stereo frame are not counted, and frames not received leave
  // out unchanged.
  const size_t gotFrames = gotBytes > 0 ? static_cast<size_t>(gotBytes) / (2 * sizeof(float)) : 0;
  AddScaled(out, gotFrames, frames);
}

void MusicVoice::AddScaled(float* out, size_t gotFrames, size_t frames) {
  if (!fading_) {
    const float v = volume_;
    for (size_t i = 0; i < gotFrames * 2; ++i) out[i] += converted_[i] * v;
    return;
  }
  for (size_t i = 0; i < frames; ++i) {
    StepVolume();
    if (i < gotFrames) {
      out[2 * i] += converted_[2 * i] * volume_;
      out[2 * i + 1] += converted_[2 * i + 1] * volume_;
    }
  }
}
