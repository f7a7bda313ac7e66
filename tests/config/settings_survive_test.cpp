// The settings as a player makes them: the real program on the shipped data
// set, keys pressed frame by frame from the title into the configuration and
// key-configuration screens and out again; then a second start that must
// hold the volumes and obey the new keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/game_main.h"
#include "input/input.h"
#include "input/key_map.h"
#include "save/system_data.h"
#include "screens/config_screen.h"
#include "screens/title_scene.h"
#include "support/harness.h"

namespace {

enum : uint32_t {
  W = 17, I = 23, U = 22, S = 31, A = 30, D = 32, H = 35, J = 36, K = 37, L = 38,
  Z = 44, SPACE = 57, LEFT = 203, RIGHT = 205, DOWN = 208,
};

struct Box {
  int x, y, w, h;
};

// Pixels in the box at least this bright (0 to 765).
int CountBright(const harness::Image& img, Box b, int lo) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) {
      const harness::Pixel p = img.At(x, y);
      n += p.r + p.g + p.b >= lo;
    }
  return n;
}

class SettingsSurvive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
    saves_ = harness::UseScratchSaves("settings");
  }

  // Starts the program with fresh records; key k of `keys` goes down on frame
  // kFirst + kGap * k (keyboard state and key event) and up on the next.
  // `look` sees each frame before its input; false closes the window.
  static constexpr uint64_t kFirst = 10, kGap = 4;
  uint64_t Run(const std::vector<uint32_t>& keys, uint64_t maxFrames,
               const std::function<bool(harness::FrameControl&)>& look) {
    harness::FreshGameRecords();
    harness::FrameRunOptions options = harness::ShippedGameOptions(maxFrames);
    harness::FrameRun run;
    testing::internal::CaptureStdout();  // the start-up and shut-down trace lines
    run.Run(options, [&](harness::FrameControl& f) {
      const uint64_t i = f.index();
      if (i >= kFirst && (i - kFirst) % kGap <= 1) {
        const uint64_t k = (i - kFirst) / kGap;
        if (k < keys.size()) {
          const bool down = (i - kFirst) % kGap == 0;
          f.SetKey(keys[k], down);
          f.KeyEvent(keys[k], down);
        }
      }
      return look(f);
    });
    testing::internal::GetCapturedStdout();
    return run.frames();
  }
  // The frame on which key k goes down.
  static uint64_t PressFrame(size_t k) { return kFirst + kGap * k; }

  std::string SaveFile(const char* name) const {
    return harness::ReadWholeFile(saves_ + "/Ostrevan/Quarrendelsave_R51/" + name);
  }

  std::string saves_;
};

TEST_F(SettingsSurvive, VolumesAndANewKeyBindingOutliveARestart) {
  const std::vector<uint32_t> keys = {
      DOWN, DOWN, Z,                   // title menu: the configuration entry
      RIGHT, RIGHT,                    // music 60 -> 70
      DOWN, LEFT,                      // effects 60 -> 55
      DOWN, RIGHT, RIGHT, RIGHT,       // voice 65 -> 80
      DOWN, Z,                         // the key configuration
      Z,                               // start setting
      W, S, A, D, J, K, L, I, U, SPACE, H,  // the eleven actions
      LEFT, J,                         // the exit item, with the new decide key
      K,                               // the new cancel key leaves the configuration
      S, S, J,                         // the title's quit entry, with the new keys
  };
  const size_t kOnVolumes = 11, kCaptured = 25;
  std::map<size_t, harness::Image> seen;
  std::map<size_t, int32_t> modes;
  const uint64_t frames = Run(keys, 400, [&](harness::FrameControl& f) {
    // The picture and mode just before the given keys go down.
    for (size_t k : {kOnVolumes, kCaptured}) {
      if (f.index() == PressFrame(k)) {
        seen[k] = f.LastFrame();
        modes[k] = g_TitleScene.titleMode;
      }
    }
    return true;
  });
  // The quit entry ended the program right after its key.
  EXPECT_LE(frames, PressFrame(keys.size()) + 2);
  EXPECT_EQ(SaveFile("globalsave.dat").substr(0, 10), "70 55 80\r\n");
  EXPECT_EQ(SaveFile("KeyMap.ini"),
            "[CONTROLLER]\r\nPAD=0\r\nKEYBOARD=1\r\nPAD_1=0\r\nPAD_2=1\r\nPAD_3=2\r\nPAD_4=3\r\n"
            "PAD_5=6\r\nPAD_6=7\r\nPAD_7=8\r\nKEY_UP=17\r\nKEY_DOWN=31\r\nKEY_RIGHT=32\r\n"
            "KEY_LEFT=30\r\nKEY_1=36\r\nKEY_2=37\r\nKEY_3=38\r\nKEY_4=23\r\nKEY_5=22\r\nKEY_6=35\r\n"
            "KEY_7=57\r\n");

  // The configuration panel with its digits: white figures in the value boxes.
  ASSERT_EQ(modes[kOnVolumes], TITLE_MODE_CONFIG);
  const harness::Image& config = seen[kOnVolumes];
  for (int row = 0; row < 3; ++row) {
    EXPECT_GT(CountBright(config, Box{521, 140 + 76 * row, 52, 29}, 600), 40) << "digits of row " << row;
    EXPECT_LT(CountBright(config, Box{460, 140 + 76 * row, 50, 29}, 600), 5) << "left of the digits";
  }
  // The key configuration after the capture: the eleven key names in white.
  ASSERT_EQ(modes[kCaptured], TITLE_MODE_KEY_CONFIG);
  const harness::Image& keyConfig = seen[kCaptured];
  for (int entry = 0; entry < 11; ++entry) {
    EXPECT_GT(CountBright(keyConfig, Box{900, 206 + 30 * entry, 40, 16}, 600), 10) << "name " << entry;
  }
  EXPECT_LT(CountBright(keyConfig, Box{940, 206 + 30 * 4, 40, 16}, 600), 5) << "a one-letter name";

  // A second start: the volumes come back, the old keys do nothing and the
  // new ones drive the title menu.
  const std::vector<uint32_t> second = {DOWN, Z, S, S, J};
  int32_t modeBeforeNewKeys = -1, cursorBeforeNewKeys = -1;
  Run(second, PressFrame(second.size()) + 4, [&](harness::FrameControl& f) {
    if (f.index() == PressFrame(2)) {
      modeBeforeNewKeys = g_TitleScene.titleMode;
      cursorBeforeNewKeys = g_TitleScene.cursor;
    }
    return true;
  });
  EXPECT_EQ(SystemData.bgmVolume, 70);
  EXPECT_EQ(SystemData.seVolume, 55);
  EXPECT_EQ(SystemData.voiceVolume, 80);
  EXPECT_EQ(KeyMap.keys[ACTION_DECIDE], J);
  EXPECT_EQ(cursorBeforeNewKeys, 0);
  EXPECT_EQ(modeBeforeNewKeys, TITLE_MODE_MENU);
  EXPECT_EQ(g_TitleScene.cursor, 2);
  EXPECT_EQ(g_TitleScene.titleMode, TITLE_MODE_CONFIG);
  EXPECT_EQ(g_ConfigScreen.cursor, 0);
}

}  // namespace
