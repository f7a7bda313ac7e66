// The whole game run in-process under the offscreen driver: the start-up
// order, a few frames, and the shut-down releases, observed through the kit's
// recording of calls, the trace lines and the files left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/music.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "frame/application.h"
#include "frame/game_main.h"
#include "frame/scene.h"
#include "kit/image.h"
#include "kit/recorder.h"
#include "save/system_data.h"
#include "support/harness.h"

namespace {

// A failing ASSERT here returns from this helper only; the calling test goes on.
void MakeDirs(const std::string& path) {
  const std::string cmd = "mkdir -p '" + path + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Counts non-overlapping matches, because each search resumes past the previous match: "aa" in
// "aaaa" counts 2.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

// Little-endian writers: Put16(s, 0x1234) appends 0x34 then 0x12, and Put32 writes its low half
// before its high half.
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// A font of one glyph on one sheet (the sheet picture itself is absent).
std::string TinyFont() {
  // The two-argument constructor keeps the signature's trailing zero byte, which a plain literal
  // would stop at.
  std::string s("LFD\0", 4);
  s.push_back(16);  // size
  s.push_back(1);   // sheets
  Put16(s, 256);
  Put16(s, 256);
  Put16(s, 1);  // glyphs
  // Every table entry is 0xFFFF except the one at index 'A' (65), which holds glyph 0.
  for (uint32_t i = 0; i < 12844; ++i) Put16(s, i == 'A' ? 0 : 0xFFFF);
  std::string name("sheet");
  // The sheet name is padded with zero bytes to a fixed 32 bytes.
  name.resize(32, '\0');
  s += name;
  s += std::string("\0\0\x08\0", 4);
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, 8);
  Put16(s, 16);
  return s;
}

// A standard PCM WAV: mono, 16-bit, 22050 Hz, byte rate 44100 (22050 × 2) and block align 2. The
// RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
// the data header make 36, plus 200 PCM bytes gives 236. The data is 100 silent samples.
std::string TinyWav() {
  std::string pcm(200, '\0');
  std::string s = "RIFF";
  Put32(s, 36 + static_cast<uint32_t>(pcm.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, 22050);
  Put32(s, 44100);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, static_cast<uint32_t>(pcm.size()));
  return s + pcm;
}

int g_framesLeft = 0;
int g_titleFrames = 0;
void* g_libraryDuringRun = nullptr;
SoundPlayer* g_playerDuringRun = nullptr;

// Stands in for the title scene. It counts frames, and on the first one it records the music
// module, selects BGM 1 and records the player that selection left, so tests can see the music
// state during the run after shut-down has cleared it.
void CountingTitle() {
  ++g_titleFrames;
  if (g_titleFrames == 1) {
    g_libraryDuringRun = MusicLibrary.module;
    SelectBgm(1);
    g_playerDuringRun = MusicPlayer;
  }
}

class GameRun : public ::testing::Test {
 protected:
  // Builds a throwaway program folder holding one 4 × 4 picture, seven one-glyph fonts and one
  // sound. Every other asset the game asks for is absent, so its load fails.
  void SetUp() override {
    char pattern[] = "/tmp/q_game_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    MakeDirs(folder_ + "/data2/img/character");
    MakeDirs(folder_ + "/data2/SE");
    MakeDirs(folder_ + "/home");
    // 4 × 4 pixels of 4 bytes each, all 0xFF.
    const std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    ASSERT_TRUE(kit::WritePng(folder_ + "/data2/img/character/party.png", 4, 4, rgba.data()));
    const char* fonts[] = {"font_white",   "font_blown",   "font_black20", "font_black18",
                           "font_white18", "font_white22", "font_arasuji"};
    for (const char* f : fonts) harness::WriteWholeFile(folder_ + "/data2/" + f + ".lfd", TinyFont());
    harness::WriteWholeFile(folder_ + "/data2/SE/exp.wav", TinyWav());
    // With XDG_DATA_HOME inside the scratch folder, the global save is expected at savePath_ and
    // never in the real home folder.
    setenv("XDG_DATA_HOME", (folder_ + "/home").c_str(), 1);
    savePath_ = folder_ + "/home/Ostrevan/Quarrendelsave_R51/globalsave.dat";
    // Resets globals an earlier test may have changed, and saves the real title function so
    // TearDown can put it back.
    InitSystemData();
    CurrentBgm = 0;
    savedTitle_ = SceneUpdateFunctions[SCENE_TITLE];
  }
  void TearDown() override {
    SceneUpdateFunctions[SCENE_TITLE] = savedTitle_;
    const std::string cmd = "rm -rf '" + folder_ + "'";
    (void)std::system(cmd.c_str());
  }

  // Runs the program for the given number of frames and returns what the kit
  // saw; the trace lines land in out_.
  std::vector<kit::RecordedCall> RunFrames(int frames) {
    // Application state is reset before and after each run, so RunFrames can be called again
    // within one test.
    Application::ResetForTesting();
    Application::SetGameCallbacks(GameInit, GameMain, GameMessageHook);
    Application::SetProgramFolderForTesting(folder_);
    Application::SetUnpacedForTesting(true);
    Application::SetSingleInstanceCheck(false);
    g_framesLeft = frames;
    // The hook answers true for the first `frames` calls: with 5, g_framesLeft falls 5, 4, … 1,
    // and the sixth call sees 0 > 0 and answers false. The tests expect exactly that many title
    // frames.
    Application::SetFrameHook([] { return g_framesLeft-- > 0; });
    // The title frame counter and the music observations are cleared so each run reports only
    // itself.
    SceneUpdateFunctions[SCENE_TITLE] = CountingTitle;
    g_titleFrames = 0;
    g_libraryDuringRun = nullptr;
    g_playerDuringRun = nullptr;
    // The working folder is saved and restored after Run, so later relative paths still resolve
    // from where the test started.
    char cwd[4096];
    getcwd(cwd, sizeof(cwd));
    // Capture and recording begin just before Run and stop just after it, so both cover start-up
    // through shut-down.
    testing::internal::CaptureStdout();
    kit::StartRecording();
    Application::Run(nullptr, 0, nullptr);
    auto calls = kit::StopRecording();
    out_ = testing::internal::GetCapturedStdout();
    chdir(cwd);
    SceneUpdateFunctions[SCENE_TITLE] = savedTitle_;
    Application::ResetForTesting();
    return calls;
  }

  std::string folder_;
  std::string savePath_;
  std::string out_;
  SceneUpdateFn savedTitle_ = nullptr;
};

// Returns calls.size() when op never appears, so "absent" compares equal to the size.
size_t IndexOf(const std::vector<kit::RecordedCall>& calls, const std::string& op, size_t from = 0) {
  for (size_t i = from; i < calls.size(); ++i)
    if (calls[i].op == op) return i;
  return calls.size();
}

TEST_F(GameRun, StartsRunsFramesAndReleasesEverythingOnceInOrder) {
  const auto calls = RunFrames(5);
  EXPECT_EQ(g_titleFrames, 5);

  // Pictures, then fonts (one 1024-vertex sheet batch each), then sounds,
  // then the title's six pictures, then the frames, then the releases.
  std::vector<std::pair<const void*, int64_t>> created;  // sprite, capacity, in order
  std::map<const void*, int> released;
  // "First" indices start at calls.size() and are lowered with std::min, and "last" indices start
  // at 0 and are raised. An absent op leaves them at those ends, so the order checks below still
  // compare meaningfully.
  size_t firstSound = calls.size(), lastSoundCreate = 0, firstClear = calls.size(), lastPresent = 0;
  size_t firstRelease = calls.size();
  int clears = 0, presents = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto& c = calls[i];
    if (c.op == "LunaSprite::Create") created.emplace_back(c.object, c.args.at(0));
    if (c.op == "LunaSprite::Release") {
      ++released[c.object];
      firstRelease = std::min(firstRelease, i);
    }
    if (c.op == "LunaSound::CreateFromFile") {
      firstSound = std::min(firstSound, i);
      lastSoundCreate = i;
    }
    if (c.op == "Luna3D::Clear") {
      ++clears;
      firstClear = std::min(firstClear, i);
      // Every clear is checked to pass 3 and 0xFFFFFFFF as its first two arguments.
      EXPECT_EQ(c.args.at(0), 3);
      EXPECT_EQ(static_cast<uint32_t>(c.args.at(1)), 0xFFFFFFFFu);
    }
    if (c.op == "Luna3D::Present") {
      ++presents;
      lastPresent = i;
    }
  }
  EXPECT_EQ(clears, 5);
  EXPECT_EQ(presents, 5);
  // Sixty sprite batches in creation order: indices 0–46 come first, 47–53 are the seven font
  // sheets, one per .lfd file, and 54–59 are the title's six.
  ASSERT_EQ(created.size(), 47u + 7u + 6u);
  for (size_t i = 47; i < 54; ++i) EXPECT_EQ(created[i].second, 1024) << "font sheet " << i;
  const std::vector<int64_t> title = {600, 600, 300, 300, 600, 600};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(created[54 + i].second, title[i]);
  EXPECT_EQ(created[0].second, 1200) << "the wipe comes first";
  // A render-state call must be the very first thing recorded.
  EXPECT_EQ(IndexOf(calls, "Luna3D::SetBlendMode"), 0u) << "render states before any load";
  // All sound creation ends before the first frame is cleared.
  EXPECT_LT(lastSoundCreate, firstClear);
  EXPECT_GT(firstRelease, lastPresent) << "nothing is released while frames run";
  // Of the 41 sounds only exp.wav exists: it alone has a handle.
  ASSERT_LT(firstSound, calls.size());
  EXPECT_EQ(calls[firstSound].text, "SE/exp.wav");
  for (int i = 0; i < kSoundEffectCount; ++i) {
    // Only SE_EXP holds a non-negative handle; every other effect's entry must be negative.
    EXPECT_EQ(SoundEffectTable[i] >= 0, i == SE_EXP) << kSoundEffectNames[i];
  }

  // Every batch once, slot batches before font batches.
  size_t lastSlotRelease = 0, firstFontRelease = calls.size();
  // released defaults to 0 for an object never released, so both a missing release and a double
  // release fail here.
  for (size_t i = 0; i < created.size(); ++i) {
    EXPECT_EQ(released[created[i].first], 1) << "batch " << i;
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op != "LunaSprite::Release") continue;
    // A release counts as a font release when its object is one of created[47..53]; any other is a
    // slot release. Every slot release must come before the first font release.
    const bool font = std::find_if(created.begin() + 47, created.begin() + 54, [&](const auto& p) {
                        return p.first == calls[i].object;
                      }) != created.begin() + 54;
    if (font) firstFontRelease = std::min(firstFontRelease, i);
    else lastSlotRelease = i;
  }
  EXPECT_LT(lastSlotRelease, firstFontRelease);

  // Slots 41 and 47 share party.png: one texture, released by both.
  std::map<const void*, int> textureCreates, textureReleases;
  for (const auto& c : calls) {
    if (c.op == "LunaTexture::CreateFromFile") ++textureCreates[c.object];
    if (c.op == "LunaTexture::Release") ++textureReleases[c.object];
  }
  // Exactly one distinct texture object appears, created twice and released at least twice.
  ASSERT_EQ(textureCreates.size(), 1u);
  EXPECT_EQ(textureCreates.begin()->second, 2);
  EXPECT_GE(textureReleases[textureCreates.begin()->first], 2);

  // Trace lines: every slot visited, every font slot visited.
  EXPECT_EQ(Count(out_, u8"【releaseSprite】\n"), 160u);
  EXPECT_EQ(Count(out_, u8"【releaseFontSprite】\n"), 10u);
  EXPECT_LT(out_.rfind(u8"【releaseSprite】"), out_.find(u8"【releaseFontSprite】"));
  // Of 53 picture loads, 51 fail; the two that succeed are the slots naming party.png.
  EXPECT_EQ(Count(out_, u8"【loadSprite】 filename: "), 53u);
  EXPECT_EQ(Count(out_, u8"【 ! loadSprite Failed】"), 51u);
  EXPECT_EQ(Count(out_, u8"【loadFontSprite】 FontFileName: "), 7u);
  // After shut-down every slot's texture and sprite pointers must be null.
  for (const auto& slot : SpriteTable) {
    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(slot.sprite, nullptr);
  }

  // No music library in the program folder: silent, no player.
  EXPECT_EQ(g_libraryDuringRun, nullptr);
  EXPECT_EQ(g_playerDuringRun, nullptr);
  EXPECT_EQ(CurrentBgm, 1);

  // First run: the global save holds the first-run volumes.
  EXPECT_EQ(harness::ReadWholeFile(savePath_), "60 60 65\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST_F(GameRun, StoredVolumesReachTheKitWithinRangeAndAreWrittenBackAsRead) {
  // The save folder must exist before the stored file can be written into it.
  MakeDirs(folder_ + "/home/Ostrevan/Quarrendelsave_R51");
  harness::WriteWholeFile(savePath_, "250 250 7\r\n100\r\n");
  const auto calls = RunFrames(1);
  std::vector<float> volumes;
  for (const auto& c : calls)
    if (c.op == "LunaSound::SetVolume") volumes.push_back(c.value);
  // exp.wav is the only sound that loads, so exactly one SetVolume call is recorded.
  ASSERT_EQ(volumes.size(), 1u) << "only the one sound that loaded";
  // The kit receives 100.0, inside its range, while SystemData.seVolume keeps the stored 250. The
  // file's first 15 bytes, "250 250 7\r\n100\r", are written back unchanged.
  EXPECT_EQ(volumes[0], 100.0f);
  EXPECT_EQ(SystemData.seVolume, 250);
  EXPECT_EQ(harness::ReadWholeFile(savePath_).substr(0, 15), "250 250 7\r\n100\r");
}

TEST_F(GameRun, PlaysTheTitleMusicThroughTheLibraryInTheProgramFolder) {
  const std::string lib = std::string(Q_BINARY_DIR) + "/game/" MUSIC_LIBRARY_FILE_NAME;
  // The test is skipped when the library was not built. The library is then linked into the
  // program folder, where the game looks for it.
  if (access(lib.c_str(), R_OK) != 0) GTEST_SKIP() << "music library not built";
  ASSERT_EQ(symlink(lib.c_str(), (folder_ + "/" MUSIC_LIBRARY_FILE_NAME).c_str()), 0);
  MakeDirs(folder_ + "/data/BGM");
  // sox must be on the PATH; it writes 0.3 s of a 440 Hz stereo tone at 22050 Hz as the title
  // music.
  const std::string cmd =
      "sox -n -r 22050 -c 2 '" + folder_ + "/data/BGM/title.ogg' synth 0.3 sine 440 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The library and player are seen on the first title frame; after the run both must be cleared.
  RunFrames(3);
  EXPECT_NE(g_libraryDuringRun, nullptr);
  EXPECT_NE(g_playerDuringRun, nullptr) << "found through the root paths given to the library";
  EXPECT_EQ(MusicPlayer, nullptr) << "deleted at exit";
  EXPECT_EQ(MusicLibrary.module, nullptr);
}

TEST_F(GameRun, NoGraphicsMeansNoLoadsAndNoGlobalSave) {
  // Without a window the device cannot start: GameMain returns at once.
  Application::ResetForTesting();
  // GameInit runs alone, then GameMain without a window. Stderr is captured only to keep it off
  // the test output.
  ASSERT_TRUE(GameInit());
  kit::StartRecording();
  testing::internal::CaptureStderr();
  GameMain(0, nullptr);
  testing::internal::GetCapturedStderr();
  const auto calls = kit::StopRecording();
  EXPECT_EQ(IndexOf(calls, "LunaSprite::Create"), calls.size());
  EXPECT_EQ(IndexOf(calls, "Luna3D::Clear"), calls.size());
  // No sprite is created, nothing is cleared and no global save is written.
  EXPECT_NE(access(savePath_.c_str(), F_OK), 0);
  // Subsystems are shut down and the state reset, so later tests start from a fresh Application.
  Application::ShutdownSubsystems();
  Application::ResetForTesting();
}

}  // namespace
