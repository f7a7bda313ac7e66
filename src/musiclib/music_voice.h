// One playing track inside the music library: its decoder, the conversion
// to the output rate, its volume with linear fades, and its play state.
// Everything here runs under the output device's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "musiclib/ogg_track.h"

struct _SDL_AudioStream;

class MusicVoice {
 public:
  // outputRate: frames per second of the output (stereo float).
  explicit MusicVoice(int outputRate);
  ~MusicVoice();
  MusicVoice(const MusicVoice&) = delete;
  MusicVoice& operator=(const MusicVoice&) = delete;

  bool Open(const char* name);
  OggTrack& Track() { return track_; }

  void SetPlaying(bool playing) { playing_ = playing; }
  bool Playing() const { return playing_; }

  // Volumes are kept within 0..1.
  void SetVolume(float volume);
  // After delaySeconds, moves linearly from the present volume to target
  // over seconds (at once when seconds is 0 or less).
  void FadeVolume(float delaySeconds, float seconds, float target);
  float Volume() const { return volume_; }

  // Adds frames stereo frames of this voice, at its volume, into out.
  void MixInto(float* out, size_t frames);

 private:
  void StepVolume();
  // Adds the first gotFrames frames of converted_ at the volume (moving it
  // along a running fade for all frames).
  void AddScaled(float* out, size_t gotFrames, size_t frames);

  OggTrack track_;
  _SDL_AudioStream* stream_ = nullptr;
  int outputRate_;
  bool direct_ = false;  // the track is already in the output format
  bool playing_ = false;
  float volume_ = 1.0f;
  // Fade state, counted in output frames.
  uint64_t fadeDelay_ = 0;
  uint64_t fadeLength_ = 0;
  uint64_t fadeDone_ = 0;
  float fadeFrom_ = 0;
  float fadeTo_ = 0;
  bool fading_ = false;
  std::vector<float> decoded_;
  std::vector<float> converted_;
};
