// The battle map run by the real game on the built data set and its shipped
// stage: key sequences fed frame by frame through the frame loop, with the
// state, the sounds, the music calls and the presented pixels checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/music.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "battle/field/battle_field.h"
#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "frame/game_main.h"
#include "frame/scene.h"
#include "kit/recorder.h"
#include "recording_music.h"
#include "save/system_data.h"
#include "support/harness.h"

namespace {

// Default key bindings (DirectInput codes).
constexpr uint32_t kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
constexpr uint32_t kDecide = 44, kStatus = 46, kNextUnit = 30;

// A key going down or up at a battle frame (1 = the first battle frame).
struct KeyEvent {
  int frame;
  uint32_t key;
  bool down;
};

// Presses a key on one frame and lets it go on the next.
void Tap(std::vector<KeyEvent>& events, int frame, uint32_t key) {
  events.push_back({frame, key, true});
  events.push_back({frame + 1, key, false});
}

// The game on the data set, with the battle started on its first frame;
// onFrame(battleFrame, control) runs before each battle frame's input is
// read and returns false to stop.
class BattleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
    harness::UseScratchSaves("battle-run");
  }

  void Run(const std::vector<KeyEvent>& keys,
           const std::function<bool(int, harness::FrameControl&)>& onFrame,
           const std::function<void()>& beforeStart = nullptr) {
    harness::FreshGameRecords();
    harness::FrameRunOptions options = harness::ShippedGameOptions();
    harness::FrameRun run;
    run.Run(options, [&](harness::FrameControl& f) {
      const int battleFrame = static_cast<int>(f.index()) + 1;
      if (f.index() == 0) {
        if (beforeStart) beforeStart();
        CurrentScene = SCENE_BATTLE;
        StartBattle();
      }
      for (const KeyEvent& k : keys) {
        if (k.frame == battleFrame) f.SetKey(k.key, k.down);
      }
      const bool goOn = onFrame(battleFrame, f);
      if (!goOn) f.ReleaseAllKeys();
      return goOn && battleFrame < 2000;
    });
  }

  static CPlayerCharacter& Player(int id) { return *g_BattleField.players.at(size_t(id)); }
};

bool SameCell(int x, int y, int cx, int cy) { return x == cx && y == cy; }

// Pixels of a 40 x 40 square in the middle of a unit standing on a map cell
// that differ clearly between two frames, each frame read with the camera it
// was drawn with.
int ChangedPixelsAtCell(const harness::Image& a, const BattleCamera& camA,
                        const harness::Image& b, const BattleCamera& camB, int cx, int cy) {
  int changed = 0;
  const float mapX = float((cx + 3) * 60 + 11);
  const float mapY = float((cy + 3) * 60 + 2);
  for (int dy = 0; dy < 40; ++dy) {
    for (int dx = 0; dx < 40; ++dx) {
      const harness::Pixel p = a.At(int(mapX - camA.cameraX) + dx, int(mapY - camA.cameraY) + dy);
      const harness::Pixel q = b.At(int(mapX - camB.cameraX) + dx, int(mapY - camB.cameraY) + dy);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (d > 48) ++changed;
    }
  }
  return changed;
}

// One player action from the keys: choose Grits, walk two cells right, wait;
// then the next-unit key, the status window and an enemy's range. The
// battle starts past its banner (the banner test runs it).
TEST_F(BattleRun, OnePlayerActionFromChoiceToWait) {
  std::vector<KeyEvent> keys;
  Tap(keys, 31, kUp);        // cursor off Grits for the first picture
  Tap(keys, 42, kDown);      // back onto Grits (3, 6)
  Tap(keys, 44, kDecide);    // choose him: path input
  Tap(keys, 46, kRight);
  Tap(keys, 48, kRight);     // path 6 6, cursor (5, 6)
  Tap(keys, 50, kDecide);    // walk
  Tap(keys, 69, kUp);        // command menu: up wraps to its last entry, wait
  Tap(keys, 71, kDecide);
  Tap(keys, 73, kUp);        // cursor off him for the second picture
  Tap(keys, 84, kNextUnit);  // empty cell: first ready player, Ria
  Tap(keys, 86, kNextUnit);  // on Ria: the next ready one, character 6
  Tap(keys, 88, kStatus);
  Tap(keys, 90, kStatus);
  for (int i = 0; i < 10; ++i) Tap(keys, 92 + 2 * i, kRight);  // (12, 7)
  Tap(keys, 112, kUp);
  Tap(keys, 114, kUp);       // (12, 5): the swordsman
  Tap(keys, 116, kDecide);   // his range on
  Tap(keys, 118, kDecide);   // and off

  struct Seen {
    int phase = -1;
    int cellX = -1, cellY = -1, acted = -1;
    int cursorX = -1, cursorY = -1;
    int menuFrame = -1;
    int enemyRange = -1;
  };
  // The state at the start of these battle frames, after the frame before.
  std::map<int, Seen> seen;
  const std::vector<int> looks = {32, 45, 49, 51, 63, 72, 85, 87, 89, 91, 117, 119};
  harness::Image before, after;
  BattleCamera cameraBefore, cameraAfter;
  Run(keys, [&](int frame, harness::FrameControl& f) {
    if (frame == 1) g_BattleScene.phase = PHASE_FREE_CURSOR;
    if (std::find(looks.begin(), looks.end(), frame) != looks.end()) {
      Seen s;
      s.phase = g_BattleScene.phase;
      s.cellX = Player(0).cellX;
      s.cellY = Player(0).cellY;
      s.acted = Player(0).acted;
      s.cursorX = g_MapCursor.cursorX;
      s.cursorY = g_MapCursor.cursorY;
      s.menuFrame = Player(0).menuFrame;
      s.enemyRange = g_BattleField.enemies.empty() ? -1 : g_BattleField.enemies[0]->rangeShown;
      seen[frame] = s;
    }
    if (frame == 42) {
      before = f.LastFrame();
      cameraBefore = g_BattleCamera;
    }
    if (frame == 84) {
      after = f.LastFrame();
      cameraAfter = g_BattleCamera;
    }
    return frame < 120;
  });

  ASSERT_EQ(seen.size(), looks.size());
  EXPECT_EQ(seen[32].phase, PHASE_FREE_CURSOR);
  EXPECT_TRUE(SameCell(seen[32].cursorX, seen[32].cursorY, 3, 5)) << "the cursor starts on Grits, one up";
  EXPECT_EQ(seen[45].phase, PHASE_PATH_INPUT);
  EXPECT_TRUE(SameCell(seen[49].cursorX, seen[49].cursorY, 5, 6));
  EXPECT_EQ(seen[51].phase, PHASE_MOVE);
  // Twelve frames of walking; the last one opens the menu and runs its first frame.
  EXPECT_EQ(seen[63].phase, PHASE_COMMAND);
  EXPECT_EQ(seen[63].menuFrame, 1);
  EXPECT_TRUE(SameCell(seen[63].cellX, seen[63].cellY, 5, 6));
  EXPECT_EQ(seen[72].phase, PHASE_FREE_CURSOR);
  EXPECT_EQ(seen[72].acted, kActedDone);
  EXPECT_TRUE(SameCell(seen[72].cellX, seen[72].cellY, 5, 6)) << "the unit stands on its new cell";
  EXPECT_TRUE(SameCell(seen[85].cursorX, seen[85].cursorY, 2, 5)) << "next unit: Ria";
  EXPECT_TRUE(SameCell(seen[87].cursorX, seen[87].cursorY, 2, 7)) << "next unit: character 6";
  EXPECT_EQ(seen[89].phase, PHASE_STATUS);
  EXPECT_EQ(seen[91].phase, PHASE_FREE_CURSOR);
  EXPECT_EQ(seen[117].enemyRange, 1);
  EXPECT_EQ(seen[119].enemyRange, 0);

  // Grits has left his old cell and stands on the new one on the screen too;
  // an empty cell of the same row looks the same in both pictures.
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_GT(ChangedPixelsAtCell(before, cameraBefore, after, cameraAfter, 3, 6), 200);
  EXPECT_GT(ChangedPixelsAtCell(before, cameraBefore, after, cameraAfter, 5, 6), 200);
  EXPECT_LT(ChangedPixelsAtCell(before, cameraBefore, after, cameraAfter, 8, 6), 40);
}

// Both banners: their length, their sound on their first counted frame and
// the music dip around them, clamped at silence for low volume settings. The
// run at volume 80 also reads the band back from the screen.
struct BannerCase {
  const char* what;
  int volume;
  float dip;
  float back;
};

class BannerRun : public BattleRun, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerRun, BannersPlayTheirSoundAndDipTheMusic) {
  const BannerCase& c = GetParam();
  // Frame 46 draws the player's band resting at x 128 (the opening wipe is
  // gone, the label ends at x 741); on frame 92 the banner is over.
  harness::Image banner, later;
  {
    RecordingMusic music;
    SoundPlayer* realPlayer = nullptr;
    int32_t realBgm = 0;
    std::map<int, int> phaseAt;
    std::vector<std::pair<int, int32_t>> sounds;  // (battle frame, sound handle)
    int enemyBannerStart = 0;
    Run(
        {},
        [&](int frame, harness::FrameControl& f) {
          phaseAt[frame] = g_BattleScene.phase;
          if (frame == 1) kit::StartRecording();
          if (frame > 1) {
            for (const kit::RecordedCall& call : kit::StopRecording()) {
              if (call.op == "LunaSound::Play") sounds.emplace_back(frame - 1, call.sound);
            }
            kit::StartRecording();
          }
          if (c.volume == 80 && frame == 47) banner = f.LastFrame();
          if (c.volume == 80 && frame == 93) later = f.LastFrame();
          if (frame == 93) {
            // The end-turn entry's way into the enemy phase.
            g_BattleScene.phase = PHASE_ENEMY_START;
            enemyBannerStart = frame;
          }
          if (frame < 186) return true;
          kit::StopRecording();
          // The game's shut-down frees the player it made itself.
          MusicPlayer = realPlayer;
          CurrentBgm = realBgm;
          return false;
        },
        [&] {
          realPlayer = MusicPlayer;
          realBgm = CurrentBgm;
          MusicPlayer = &music;
          CurrentBgm = 4;  // the battle track plays already
          SystemData.bgmVolume = c.volume;
        });

    EXPECT_EQ(phaseAt[2], PHASE_PLAYER_BANNER);
    EXPECT_EQ(phaseAt[91], PHASE_PLAYER_BANNER);
    EXPECT_EQ(phaseAt[92], PHASE_FREE_CURSOR) << "the player banner lasts 90 frames";
    EXPECT_EQ(phaseAt[enemyBannerStart + 1], PHASE_ENEMY_BANNER);
    EXPECT_EQ(phaseAt[enemyBannerStart + 90], PHASE_ENEMY_BANNER);
    EXPECT_NE(phaseAt[enemyBannerStart + 91], PHASE_ENEMY_BANNER) << "the enemy banner lasts 90 frames";

    const std::vector<std::pair<int, int32_t>> bannerSounds = {
        {2, SoundEffectTable[SE_PHASESTART_PLAYER]},
        {enemyBannerStart + 1, SoundEffectTable[SE_PHASESTART_ENEMY]},
    };
    for (const auto& s : bannerSounds) {
      EXPECT_NE(std::find(sounds.begin(), sounds.end(), s), sounds.end())
          << "sound " << s.second << " on frame " << s.first;
    }
    ASSERT_EQ(music.calls.size(), 4u);
    const MusicCall expected[4] = {
        {"fade", 0.5f, c.dip}, {"fade", 0.5f, c.back}, {"fade", 0.3f, c.dip}, {"fade", 0.5f, c.back}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(music.calls[i].op, expected[i].op) << i;
      EXPECT_FLOAT_EQ(music.calls[i].seconds, expected[i].seconds) << i;
      EXPECT_FLOAT_EQ(music.calls[i].target, expected[i].target) << i;
    }
  }
  if (c.volume != 80) return;

  // The band reaches the screen: blue where it stands, gone after the banner.
  ASSERT_FALSE(banner.empty());
  ASSERT_FALSE(later.empty());
  auto blue = [](const harness::Image& img) {
    int n = 0;
    for (int y = 320; y < 380; ++y) {
      for (int x = 750; x < 800; ++x) {
        const harness::Pixel p = img.At(x, y);
        if (p.b > p.r + 60 && p.b > p.g + 30) ++n;
      }
    }
    return n;
  };
  const int area = 60 * 50;
  EXPECT_GT(blue(banner), area * 7 / 10);
  EXPECT_LT(blue(later), area / 10);
}

INSTANTIATE_TEST_SUITE_P(Volumes, BannerRun,
                         ::testing::Values(BannerCase{"volume 80", 80, 0.5f, 0.8f},
                                           BannerCase{"volume 10: the dip stops at silence", 10,
                                                      0.0f, 0.1f}),
                         [](const ::testing::TestParamInfo<BannerCase>& info) {
                           return "Volume" + std::to_string(info.param.volume);
                         });

}  // namespace
