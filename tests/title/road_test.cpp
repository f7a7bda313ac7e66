// The front door as a new player meets it: the real program on the shipped
// data set with an empty save folder, driven by key presses frame by frame,
// with pixels read back on every screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "frame/game_main.h"
#include "frame/scene.h"
#include "input/input.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"
#include "screens/title_scene.h"
#include "support/harness.h"

namespace {

// Keys pressed on given frames (each released on the next).
using Script = std::map<uint64_t, int>;  // frame -> action

struct Box {
  int x, y, w, h;
};

// Pixels in the box whose brightness lies in [lo, hi] (0 to 765).
int CountBrightness(const harness::Image& img, Box b, int lo, int hi) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y) {
    for (int x = b.x; x < b.x + b.w; ++x) {
      const harness::Pixel p = img.At(x, y);
      const int v = p.r + p.g + p.b;
      if (v >= lo && v <= hi) ++n;
    }
  }
  return n;
}

int Brightness(const harness::Image& img, int x, int y) {
  const harness::Pixel p = img.At(x, y);
  return p.r + p.g + p.b;
}

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
    saves_ = harness::UseScratchSaves("title-road");
  }

  // Runs the program; `look` sees every frame (with the picture of the one
  // before) ahead of its input, and returns false to close the window.
  uint64_t Run(const Script& script, uint64_t maxFrames,
               const std::function<bool(harness::FrameControl&)>& look) {
    harness::FreshGameRecords();
    harness::FrameRunOptions options = harness::ShippedGameOptions(maxFrames);
    harness::FrameRun run;
    run.Run(options, [&](harness::FrameControl& f) {
      f.ReleaseAllKeys();
      auto it = script.find(f.index());
      if (it != script.end()) f.SetKey(KeyMap.keys[it->second], true);
      return look(f);
    });
    return run.frames();
  }

  std::string GlobalSave() const { return saves_ + "/Ostrevan/Quarrendelsave_R51/globalsave.dat"; }

  std::string saves_;
};

// Title -> new game -> slot 1 -> greeting -> chapter card -> battle map, then
// the window closes and the global save is written.
TEST_F(Road, NewGameThroughTheGreetingAndTheChapterCardToTheBattle) {
  // Frames of the keys; each screen is looked at some frames after it opened.
  const uint64_t kStart = 40, kChoose = 80, kGreetingDone = 230,
                 kCardOpens = kGreetingDone + 62, kCardDone = 360, kBattle = kCardDone + 62;
  const Script script = {{kStart, ACTION_DECIDE},
                         {kChoose, ACTION_DECIDE},
                         {kGreetingDone, ACTION_DECIDE},
                         {kCardDone, ACTION_DECIDE}};
  std::map<uint64_t, harness::Image> seen;  // frame -> its picture
  std::map<uint64_t, int32_t> scene;
  const uint64_t looks[] = {kStart - 1, kChoose - 1, kChoose + 40, kGreetingDone - 1,
                            kCardOpens + 50, kBattle + 40};
  const uint64_t frames = Run(script, kBattle + 60, [&](harness::FrameControl& f) {
    const uint64_t shown = f.index() - 1;  // the frame whose picture LastFrame gives
    for (uint64_t l : looks) {
      if (shown == l) {
        seen[l] = f.LastFrame();
        scene[l] = CurrentScene;
      }
    }
    return f.index() < kBattle + 41;
  });
  ASSERT_FALSE(seen[kStart - 1].empty());

  // The title: the first entry selected, its help line on the lower band.
  const harness::Image& title = seen[kStart - 1];
  EXPECT_EQ(scene[kStart - 1], SCENE_TITLE);
  EXPECT_GT(title.At(890, 306).r, 200) << "the selected entry is lit";
  EXPECT_LT(title.At(890, 357).r, 120) << "the others are not";
  EXPECT_GT(CountBrightness(title, Box{560, 620, 200, 24}, 0, 200), 60) << "help line";

  // The slot screen: twelve panels, the cursor frame around slot 1 and the
  // bars heading there.
  const harness::Image& slots = seen[kChoose - 1];
  EXPECT_GT(slots.At(83, 120).r, 230) << "cursor frame around slot 1";
  EXPECT_LT(slots.At(473, 225).r, 230) << "no frame around slot 6";
  for (Box panel : {Box{87, 74, 327, 93}, Box{867, 389, 327, 93}}) {
    EXPECT_GT(CountBrightness(slots, Box{panel.x + 5, panel.y + 5, 200, 80}, 0, 400), 8000);
  }
  // After the choice the covering wipe closes over the screen.
  EXPECT_GT(CountBrightness(seen[kChoose + 40], Box{0, 60, 1280, 500}, 700, 765), 600000);
  ASSERT_GE(frames, kBattle + 40);

  // The greeting: the parchment with its dark lines of text.
  const harness::Image& greeting = seen[kGreetingDone - 1];
  EXPECT_EQ(scene[kGreetingDone - 1], SCENE_TRIAL_GREETING);
  EXPECT_GT(CountBrightness(greeting, Box{270, 425, 500, 160}, 0, 300), 1500) << "greeting text";
  EXPECT_GT(Brightness(greeting, 60, 300), 600) << "parchment";
  // The chapter card: dark, with the bright lettering in the middle.
  const harness::Image& card = seen[kCardOpens + 50];
  EXPECT_EQ(scene[kCardOpens + 50], SCENE_CHAPTER_TITLE);
  EXPECT_LT(Brightness(card, 100, 100), 200);
  EXPECT_GT(CountBrightness(card, Box{330, 270, 580, 150}, 500, 765), 2000) << "lettering";
  // The battle map, uncovered.
  const harness::Image& battle = seen[kBattle + 40];
  EXPECT_EQ(scene[kBattle + 40], SCENE_BATTLE);
  EXPECT_EQ(g_ChapterProgress.step, CHAPTER_STEP_BATTLE);
  EXPECT_LT(CountBrightness(battle, Box{0, 60, 1280, 500}, 700, 765), 300000)
      << "the map is not hidden under the wipe";
  int grass = 0;
  for (int y = 40; y < 700; y += 4) {
    for (int x = 180; x < 1070; x += 4) {
      const harness::Pixel p = battle.At(x, y);
      if (p.g > p.r + 20 && p.g > p.b + 20) ++grass;
    }
  }
  EXPECT_GT(grass, 165 * 223 / 3) << "the map's grass covers much of the screen";
  EXPECT_NE(harness::ReadWholeFile(GlobalSave()), "");
}

// The last entry ends the program by itself; the shut-down still writes the
// global save.
TEST_F(Road, QuitEntryEndsTheProgramAndTheGlobalSaveIsWritten) {
  const Script script = {{30, ACTION_UP}, {40, ACTION_DECIDE}};
  harness::Image shown;
  const uint64_t frames = Run(script, 200, [&](harness::FrameControl& f) {
    if (f.index() == 40) shown = f.LastFrame();
    return true;
  });
  EXPECT_LT(frames, 45u) << "the program ended on its own";
  EXPECT_GT(shown.At(890, 306 + 4 * 51).r, 200) << "the quit entry was lit";
  EXPECT_EQ(harness::ReadWholeFile(GlobalSave()).substr(0, 10), "60 60 65\r\n");
}

// Saved slots show their chapter on the slot screen: chapters 0 and 1 by
// label and title, any other chapter as a bare panel. An in-use value beyond
// what the panel picture holds still draws a panel with its text.
TEST_F(Road, SlotScreenNamesTheChapterOfEachSavedSlot) {
  const std::string folder = saves_ + "/Ostrevan/Quarrendelsave_R51/";
  std::filesystem::create_directories(folder);
  harness::WriteWholeFile(folder + "save00.dat", "1\r\n0\r\n");  // slot 1: chapter 0
  harness::WriteWholeFile(folder + "save01.dat", "1\r\n2\r\n");  // slot 2: chapter 2
  harness::WriteWholeFile(folder + "save02.dat", "7\r\n1\r\n");  // slot 3: odd in-use value
  harness::Image slots;
  Run({{30, ACTION_DECIDE}}, 100, [&](harness::FrameControl& f) {
    if (f.index() == 80) slots = f.LastFrame();
    return f.index() < 80;
  });
  ASSERT_FALSE(slots.empty());
  // Text goes 50 pixels right of and 50 below the panel's corner.
  auto textPixels = [&](int slot) {
    const int x = 87 + 50, y = 74 + 105 * slot + 50;
    return CountBrightness(slots, Box{x, y, 180, 22}, 600, 765) +
           CountBrightness(slots, Box{x, y, 180, 22}, 0, 120);
  };
  EXPECT_GT(textPixels(0), 150) << "序章 出会い";
  EXPECT_LT(textPixels(1), 20) << "chapter 2 has no text";
  EXPECT_GT(textPixels(2), 150) << "１章 with its title";
}

// A slot file that names the configuration screen on its own as its scene
// goes back to the title: the slot screen is uncovered again (not left
// working under the closed wipe), and cancel shows the title menu.
TEST_F(Road, SlotNamingTheConfigurationLeavesTheTitleUncovered) {
  const std::string folder = saves_ + "/Ostrevan/Quarrendelsave_R51/";
  std::filesystem::create_directories(folder);
  // In use, chapter 0 at the battle step, scene 1, HUD number 1; nothing more.
  harness::WriteWholeFile(folder + "save00.dat", "1\r\n0 5\r\n1\r\n1\r\n");
  SystemData.slotCursor = 0;
  const uint64_t kStart = 30, kChoose = 60, kLoad = kChoose + 60, kCancel = kLoad + 40,
                 kEnd = kCancel + 30;
  harness::Image slots, menu;
  int32_t sceneOnSlots = -1, modeOnSlots = -1, modeOnMenu = -1;
  Run({{kStart, ACTION_DECIDE}, {kChoose, ACTION_DECIDE}, {kCancel, ACTION_CANCEL}}, kEnd + 5,
      [&](harness::FrameControl& f) {
        if (f.index() == kCancel) {
          slots = f.LastFrame();
          sceneOnSlots = CurrentScene;
          modeOnSlots = g_TitleScene.titleMode;
        }
        if (f.index() == kEnd) {
          menu = f.LastFrame();
          modeOnMenu = g_TitleScene.titleMode;
        }
        return f.index() < kEnd;
      });
  ASSERT_FALSE(slots.empty());
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(sceneOnSlots, SCENE_TITLE);
  EXPECT_EQ(modeOnSlots, TITLE_MODE_SLOT_SELECT);
  // The slot panels show through again.
  for (Box panel : {Box{87, 74, 327, 93}, Box{867, 389, 327, 93}}) {
    EXPECT_GT(CountBrightness(slots, Box{panel.x + 5, panel.y + 5, 200, 80}, 0, 400), 8000);
  }
  // Cancel: the title menu, its first entry lit and the others not.
  EXPECT_EQ(modeOnMenu, TITLE_MODE_MENU);
  EXPECT_GT(menu.At(890, 306).r, 200) << "the start entry is lit";
  EXPECT_LT(menu.At(890, 357).r, 120) << "the others are not";
}

}  // namespace
