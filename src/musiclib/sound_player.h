// The interface between the game and the music player library, which is a
// separate shared object loaded at run time from the program folder.
#pragma once

#include <cstdint>

// One player per track. The trailing "set" argument of the operations is an
// operation set; 0 carries the operation out at once.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() {}
  virtual bool Play(uint32_t set) = 0;
  virtual bool Stop(uint32_t set) = 0;
  // 0.0 to 1.0; values outside are clamped.
  virtual bool SetVolume(float volume, uint32_t set) = 0;
  // After delaySeconds, moves the volume linearly to target (clamped to 0..1)
  // over seconds.
  virtual bool FadeVolume(float delaySeconds, float seconds, float target, uint32_t set) = 0;
  // Sample frames: playing reaches loopEnd and goes on from loopStart.
  virtual bool SetLoopPoints(uint32_t loopStart, uint32_t loopEnd) = 0;
  // Ends the player and frees it.
  virtual void Release() = 0;
};

// The library's exported entry points.
extern "C" {
typedef bool (*XAudio2LibInitFn)();
typedef void (*XAudio2LibEndFn)();
typedef bool (*SetRootPathFn)(int32_t slot, const char* folder, const char* packFile);
typedef SoundPlayer* (*CreateSoundPlayerFn)(const char* fileName, int32_t flags);
typedef void* (*CreateSoundPlayerChainFn)();
typedef bool (*CommitChangesFn)(uint32_t set);
}

// File name of the library in the program folder.
#define MUSIC_LIBRARY_FILE_NAME "Sonorvex2.so"
