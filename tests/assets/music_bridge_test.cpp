// The music bridge: track changes against a recording library, and loading
// the library file from the program folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/music.h"
#include "save/system_data.h"

namespace {

// Shared by the players and the create hook; each fixture clears it, and Take hands back whatever
// built up since the last call.
std::vector<std::string> g_log;
bool g_createFails = false;

// Logs each call the music code makes on a player, so a test can compare the exact order of those
// calls.
class RecordingPlayer : public SoundPlayer {
 public:
  // Logs "delete" only when the player is destroyed without going through Release, which tells the
  // exit path apart from a track change.
  ~RecordingPlayer() override {
    if (!released_) g_log.push_back("delete");
  }
  bool Play(uint32_t set) override { return Log("play " + std::to_string(set)); }
  bool Stop(uint32_t set) override { return Log("stop " + std::to_string(set)); }
  bool SetVolume(float v, uint32_t set) override {
    // to_string gives six decimals, so 0.6 becomes "0.600000" and its first four characters,
    // "0.60", are logged.
    return Log("volume " + std::to_string(v).substr(0, 4) + " " + std::to_string(set));
  }
  bool FadeVolume(float, float, float, uint32_t) override { return Log("fade"); }
  bool SetLoopPoints(uint32_t a, uint32_t b) override {
    return Log("loop " + std::to_string(a) + " " + std::to_string(b));
  }
  void Release() override {
    g_log.push_back("release");
    released_ = true;
    delete this;
  }

 private:
  bool released_ = false;
  static bool Log(const std::string& s) {
    g_log.push_back(s);
    return true;
  }
};

// Takes the place of the library's create entry. It logs the file and flags before it can fail, so
// a failed attempt still shows in the log.
SoundPlayer* RecordingCreate(const char* file, int32_t flags) {
  g_log.push_back(std::string("create ") + file + " " + std::to_string(flags));
  if (g_createFails) return nullptr;
  return new RecordingPlayer;
}

class MusicBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ends any player left by an earlier test before the log is cleared, so that player's output
    // is not counted here.
    ShutdownMusic();
    CurrentBgm = 0;
    g_log.clear();
    g_createFails = false;
    InitSystemData();
    // 60 gives the volume 0.60 that the steps below expect.
    SystemData.bgmVolume = 60;
    MusicLibrary.CreateSoundPlayer = RecordingCreate;
  }
  void TearDown() override {
    // The player is deleted directly here; any "delete" it logs is cleared by the next SetUp.
    if (MusicPlayer != nullptr) delete MusicPlayer;
    MusicPlayer = nullptr;
    // Clears every entry point, so the next test starts without the recording hook.
    MusicLibrary = MusicLibraryEntries{};
    CurrentBgm = 0;
  }
  std::vector<std::string> Take() {
    auto l = g_log;
    g_log.clear();
    return l;
  }
};

using Log = std::vector<std::string>;

TEST_F(MusicBridge, TrackChangesFollowTheFixedOrder) {
  const struct {
    int32_t track;
    Log calls;
  } steps[] = {
      {1, {"create BGM/title.ogg 1", "volume 0.60 0", "play 0"}},
      {1, {}},  // already playing: not restarted
      {2, {"stop 0", "release", "create BGM/prepare.ogg 1", "volume 0.60 0", "play 0"}},
      {4, {"stop 0", "release", "create BGM/battle.ogg 1", "volume 0.60 0", "play 0"}},
      {1, {"stop 0", "release", "create BGM/title.ogg 1", "volume 0.60 0", "play 0"}},
      {5, {"stop 0", "release", "create BGM/bgm05.ogg 1", "loop 160 8835739", "volume 0.60 0",
           "play 0"}},
      {6, {"stop 0", "release", "create BGM/bgm06.ogg 1", "loop 32 8141506", "volume 0.60 0",
           "play 0"}},
      {3, {"stop 0", "release", "create BGM/bgm03.ogg 1", "volume 0.60 0", "play 0"}},
      {7, {"stop 0", "release", "create BGM/bgm07.ogg 1", "volume 0.60 0", "play 0"}},
      {0, {"stop 0", "release", "create none 1", "volume 0.60 0", "play 0"}},
      {-3, {"stop 0", "release", "create none 1", "volume 0.60 0", "play 0"}},
  };
  // Each step compares the whole log since the previous step. Tracks 5 and 6 also set loop points
  // before the volume, and track 0 or a negative track still creates a player for "none".
  for (const auto& s : steps) {
    SCOPED_TRACE(s.track);
    SelectBgm(s.track);
    EXPECT_EQ(Take(), s.calls);
    EXPECT_EQ(CurrentBgm, s.track);
  }
  ShutdownMusic();
  EXPECT_EQ(Take(), Log{"delete"}) << "exit deletes the player instead of releasing it";
}

TEST_F(MusicBridge, VolumeIsTheStoredSettingOverAHundred) {
  SystemData.bgmVolume = 250;  // the library keeps it within 0..1
  SelectBgm(2);
  EXPECT_EQ(Take(), (Log{"create BGM/prepare.ogg 1", "volume 2.50 0", "play 0"}));
}

TEST_F(MusicBridge, AFailedPlayerIsNotRetriedAndNothingIsCalledOnIt) {
  g_createFails = true;
  // The failed track still becomes current, so asking for it again creates nothing.
  SelectBgm(5);
  EXPECT_EQ(Take(), Log{"create BGM/bgm05.ogg 1"});
  EXPECT_EQ(CurrentBgm, 5);
  EXPECT_EQ(MusicPlayer, nullptr);
  SelectBgm(5);
  EXPECT_TRUE(Take().empty());
  g_createFails = false;
  SelectBgm(1);
  EXPECT_EQ(Take(), (Log{"create BGM/title.ogg 1", "volume 0.60 0", "play 0"}));
}

TEST_F(MusicBridge, WithoutTheLibraryTracksAreOnlyCounted) {
  // With no entry points, SelectBgm only updates CurrentBgm and logs nothing.
  MusicLibrary = MusicLibraryEntries{};
  for (int32_t n : {1, 2, 4, 1}) {
    SelectBgm(n);
    EXPECT_EQ(CurrentBgm, n);
    EXPECT_EQ(MusicPlayer, nullptr);
  }
  EXPECT_TRUE(Take().empty());
  ShutdownMusic();  // nothing to end
}

// Loading from the program folder (the current directory here).
class MusicLibraryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so pattern then holds the path of the new folder.
    char pattern[] = "/tmp/q_music_lib_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_NE(getcwd(cwd_, sizeof(cwd_)), nullptr);
    // The library is looked up in the current directory, so each test runs inside its own empty
    // folder.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    MusicLibrary = MusicLibraryEntries{};
  }
  void TearDown() override {
    ShutdownMusic();
    // The test returns to the starting directory before the folder is removed, so later tests do
    // not run in a deleted directory.
    chdir(cwd_);
    const std::string cmd = "rm -rf '" + folder_ + "'";
    (void)std::system(cmd.c_str());
  }
  // The module handle and all six entry points must be null together: a failed load leaves none of
  // them set.
  static void ExpectAllAbsent() {
    EXPECT_EQ(MusicLibrary.module, nullptr);
    EXPECT_EQ(MusicLibrary.XAudio2LibInit, nullptr);
    EXPECT_EQ(MusicLibrary.CreateSoundPlayer, nullptr);
    EXPECT_EQ(MusicLibrary.CreateSoundPlayerChain, nullptr);
    EXPECT_EQ(MusicLibrary.CommitChanges, nullptr);
    EXPECT_EQ(MusicLibrary.SetRootPath, nullptr);
    EXPECT_EQ(MusicLibrary.XAudio2LibEnd, nullptr);
  }
  std::string folder_;
  char cwd_[4096];
};

TEST_F(MusicLibraryFile, MissingOrIncompleteLibraryLeavesEverythingAbsent) {
  // The folder is empty at this point, so there is no library file to load.
  EXPECT_FALSE(LoadMusicLibrary());
  ExpectAllAbsent();

  // A shared object without the entry points.
  const char* candidates[] = {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1",
                              "/lib64/libz.so.1", "/usr/lib/libz.so.1"};
  const char* other = nullptr;
  for (const char* c : candidates)
    if (access(c, R_OK) == 0) other = c;
  if (other == nullptr) GTEST_SKIP() << "no other shared object to stand in";
  ASSERT_EQ(symlink(other, MUSIC_LIBRARY_FILE_NAME), 0);
  EXPECT_FALSE(LoadMusicLibrary());
  ExpectAllAbsent();

  // A file that is not a shared object at all.
  unlink(MUSIC_LIBRARY_FILE_NAME);
  FILE* f = fopen(MUSIC_LIBRARY_FILE_NAME, "w");
  fputs("not a library", f);
  fclose(f);
  EXPECT_FALSE(LoadMusicLibrary());
  ExpectAllAbsent();
}

TEST_F(MusicLibraryFile, TheBuiltLibraryHasAllSixEntryPoints) {
  // String-literal concatenation joins the folder and the library file name; the test is skipped
  // when the library has not been built.
  const std::string lib = std::string(Q_BINARY_DIR) + "/game/" MUSIC_LIBRARY_FILE_NAME;
  if (access(lib.c_str(), R_OK) != 0) GTEST_SKIP() << "music library not built";
  ASSERT_EQ(symlink(lib.c_str(), MUSIC_LIBRARY_FILE_NAME), 0);
  ASSERT_TRUE(LoadMusicLibrary());
  EXPECT_NE(MusicLibrary.module, nullptr);
  EXPECT_NE(MusicLibrary.XAudio2LibInit, nullptr);
  EXPECT_NE(MusicLibrary.CreateSoundPlayer, nullptr);
  EXPECT_NE(MusicLibrary.CreateSoundPlayerChain, nullptr);
  EXPECT_NE(MusicLibrary.CommitChanges, nullptr);
  EXPECT_NE(MusicLibrary.SetRootPath, nullptr);
  EXPECT_NE(MusicLibrary.XAudio2LibEnd, nullptr);
  // No such track here: no player, silently.
  EXPECT_EQ(MusicLibrary.CreateSoundPlayer("BGM/title.ogg", 1), nullptr);
}

}  // namespace
