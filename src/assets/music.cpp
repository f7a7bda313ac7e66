/*
 * Loads a music player library at run time and plays numbered background tracks through one shared
 * player. A fixed table maps each track number to its file and, for some tracks, loop points.
 * LoadMusicLibrary fills the shared MusicLibrary record with the module and its six entry points,
 * or leaves it all null. SelectBgm can only create a player once that record is filled; otherwise
 * it just records the number. ShutdownMusic drops the player, then ends and unloads the library
 * and clears the record.
 */
#include "assets/music.h"

#include <unistd.h>

#include <string>

#include "frame/application.h"
#include "kit/win32.h"
#include "save/system_data.h"

MusicLibraryEntries MusicLibrary;
SoundPlayer* MusicPlayer = nullptr;
// Starts at 0, and no table entry has number 0, so SelectBgm(0) before any other track returns at
// once and plays nothing.
int32_t CurrentBgm = 0;

namespace {

// Loop points are read only when hasLoop is true; tracks without a loop carry zeros.
struct BgmTrack {
  int32_t number;
  const char* file;
  bool hasLoop;
  uint32_t loopStart;
  uint32_t loopEnd;
};

const BgmTrack kBgmTracks[] = {
    {1, "BGM/title.ogg", false, 0, 0},   {2, "BGM/prepare.ogg", false, 0, 0},
    {3, "BGM/bgm03.ogg", false, 0, 0},   {4, "BGM/battle.ogg", false, 0, 0},
    {5, "BGM/bgm05.ogg", true, 160, 8835739},
    {6, "BGM/bgm06.ogg", true, 32, 8141506},
    {7, "BGM/bgm07.ogg", false, 0, 0},
};

// Linear search that returns the first entry with that number, or null for numbers outside the
// table such as 0 or 8.
const BgmTrack* FindTrack(int32_t n) {
  for (const BgmTrack& t : kBgmTracks) {
    if (t.number == n) return &t;
  }
  return nullptr;
}

// The library is looked up by its full path in the program folder, never
// through the loader's search path. Before the frame has found the program
// folder, the current directory stands for it.
std::string MusicLibraryPath() {
  std::string path = Application::GetProgramFolder();
  if (path.empty()) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr) return std::string();
    path = cwd;
  }
  // Adds the separator only when missing, e.g. "/games/q" becomes "/games/q/" before the file name
  // is appended.
  if (path.empty() || path.back() != '/') path += '/';
  return path + MUSIC_LIBRARY_FILE_NAME;
}

}  // namespace

const char* BgmFileName(int32_t n) {
  const BgmTrack* t = FindTrack(n);
  return t != nullptr ? t->file : "none";
}

bool LoadMusicLibrary() {
  const std::string path = MusicLibraryPath();
  if (path.empty()) return false;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) return false;
  MusicLibraryEntries e;
  e.module = module;
  e.XAudio2LibInit = reinterpret_cast<XAudio2LibInitFn>(GetProcAddress(module, "XAudio2LibInit"));
  e.CreateSoundPlayer =
      reinterpret_cast<CreateSoundPlayerFn>(GetProcAddress(module, "CreateSoundPlayer"));
  e.CreateSoundPlayerChain =
      reinterpret_cast<CreateSoundPlayerChainFn>(GetProcAddress(module, "CreateSoundPlayerChain"));
  e.CommitChanges = reinterpret_cast<CommitChangesFn>(GetProcAddress(module, "CommitChanges"));
  e.SetRootPath = reinterpret_cast<SetRootPathFn>(GetProcAddress(module, "SetRootPath"));
  e.XAudio2LibEnd = reinterpret_cast<XAudio2LibEndFn>(GetProcAddress(module, "XAudio2LibEnd"));
  // All six entry points must resolve. Otherwise the module is freed and the record is reset, so
  // no pointer into the unloaded module stays behind.
  if (e.XAudio2LibInit == nullptr || e.CreateSoundPlayer == nullptr ||
      e.CreateSoundPlayerChain == nullptr || e.CommitChanges == nullptr ||
      e.SetRootPath == nullptr || e.XAudio2LibEnd == nullptr) {
    FreeLibrary(module);
    MusicLibrary = MusicLibraryEntries{};
    return false;
  }
  // The record is assigned only after every check has passed, so MusicLibrary is either fully
  // filled or fully null.
  MusicLibrary = e;
  return true;
}

void SelectBgm(int32_t n) {
  if (n == CurrentBgm) return;  // a playing track is not restarted
  // The old player is stopped and released before a new one is made, so at most one track plays at
  // a time.
  if (MusicPlayer != nullptr) {
    MusicPlayer->Stop(0);
    MusicPlayer->Release();
    MusicPlayer = nullptr;
  }
  if (MusicLibrary.CreateSoundPlayer != nullptr) {
    MusicPlayer = MusicLibrary.CreateSoundPlayer(BgmFileName(n), 1);
    // The volume is stored as a percentage, so a bgmVolume of 80 becomes 0.8f.
    if (MusicPlayer != nullptr) {
      const BgmTrack* t = FindTrack(n);
      // Only flagged tracks get loop points; e.g. track 5 loops between its two stored positions,
      // while track 4 gets none.
      if (t != nullptr && t->hasLoop) MusicPlayer->SetLoopPoints(t->loopStart, t->loopEnd);
      // The player keeps the volume within 0..1 itself.
      MusicPlayer->SetVolume(static_cast<float>(SystemData.bgmVolume) / 100.0f, 0);
    }
  }
  if (MusicPlayer != nullptr) MusicPlayer->Play(0);
  // The number is recorded even when no player could be made. A later call with the same number
  // therefore returns early and does not retry.
  CurrentBgm = n;
}

void ShutdownMusic() {
  if (MusicPlayer != nullptr) {
    delete MusicPlayer;
    MusicPlayer = nullptr;
  }
  // The player is removed before the library that created it is ended and unloaded.
  if (MusicLibrary.XAudio2LibEnd != nullptr) MusicLibrary.XAudio2LibEnd();
  if (MusicLibrary.module != nullptr) FreeLibrary(MusicLibrary.module);
  MusicLibrary = MusicLibraryEntries{};
}
