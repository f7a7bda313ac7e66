// The music bridge: loads the music player library and switches tracks.
#pragma once

#include <cstdint>

#include "musiclib/sound_player.h"

// The library's module handle and its six entry points; all null while absent.
struct MusicLibraryEntries {
  void* module = nullptr;
  XAudio2LibInitFn XAudio2LibInit = nullptr;
  CreateSoundPlayerFn CreateSoundPlayer = nullptr;
  CreateSoundPlayerChainFn CreateSoundPlayerChain = nullptr;
  CommitChangesFn CommitChanges = nullptr;
  SetRootPathFn SetRootPath = nullptr;
  XAudio2LibEndFn XAudio2LibEnd = nullptr;
};

extern MusicLibraryEntries MusicLibrary;
// The player of the current track, or null.
extern SoundPlayer* MusicPlayer;
// The number of the track last selected (0 = none yet).
extern int32_t CurrentBgm;

// Loads the library from the program folder (the current directory) by its
// full path. False, with everything absent, when it is missing or incomplete.
bool LoadMusicLibrary();
// Switches to track n unless it is already the current one.
void SelectBgm(int32_t n);
// File of track n ("none" for unknown numbers).
const char* BgmFileName(int32_t n);
// Exit: deletes the player, ends and unloads the library.
void ShutdownMusic();
