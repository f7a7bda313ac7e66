// A music player that only writes down what the game asks of it.
#pragma once

#include <string>
#include <vector>

#include "musiclib/sound_player.h"

// One recorded request: the operation name, the fade length in seconds, and the level asked for; a
// plain volume change keeps seconds at 0 and stores its level in target.
struct MusicCall {
  std::string op;
  float seconds = 0;
  float target = 0;
};

class RecordingMusic : public SoundPlayer {
 public:
  std::vector<MusicCall> calls;
  bool Play(uint32_t) override { return Log({"play"}); }
  bool Stop(uint32_t) override { return Log({"stop"}); }
  bool SetVolume(float v, uint32_t) override { return Log({"volume", 0, v}); }
  bool FadeVolume(float, float seconds, float target, uint32_t) override {
    return Log({"fade", seconds, target});
  }
  // Loop points and release leave no entry in calls.
  bool SetLoopPoints(uint32_t, uint32_t) override { return true; }
  void Release() override {}

 private:
  // Appends the entry and always returns true, so every logged request reports success.
  bool Log(MusicCall c) {
    calls.push_back(c);
    return true;
  }
};
