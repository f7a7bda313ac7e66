// The per-frame scene dispatcher and the play-time clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/game_main.h"
#include "frame/scene.h"
#include "kit/recorder.h"
#include "save/system_data.h"

namespace {

std::vector<std::string> g_ran;

void Ran(const char* what) { g_ran.push_back(what); }

// Stand-ins for the scenes, each leaving a mark (and some kit calls, so a
// scene that runs is visible in the recording too).
void Title() { Ran("title"); kit::RecordCall("scene", nullptr, {0}); }
void Config() { Ran("config"); kit::RecordCall("scene", nullptr, {1}); }
void Prep() { Ran("prep"); kit::RecordCall("scene", nullptr, {3}); }
void Greeting() { Ran("greeting"); kit::RecordCall("scene", nullptr, {4}); }
void Card() { Ran("card"); kit::RecordCall("scene", nullptr, {5}); }
void Battle() { Ran("battle"); kit::RecordCall("scene", nullptr, {7}); }
// Stands in for the chapter flow. It switches the scene, so a test can see whether the dispatcher
// reads CurrentScene again after the flow.
void FlowToGreeting() {
  Ran("flow");
  CurrentScene = SCENE_TRIAL_GREETING;
}
// Changes the scene during its own update.
void BattleLeavesForTitle() {
  Ran("battle");
  CurrentScene = SCENE_TITLE;
}

class SceneDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real table and flow function are saved before anything is replaced.
    for (int i = 0; i < kSceneTableSize; ++i) saved_[i] = SceneUpdateFunctions[i];
    savedFlow_ = ChapterFlowFunction;
    const SceneUpdateFn fakes[kSceneTableSize] = {Title, Config, nullptr, Prep,
                                                  Greeting, Card, nullptr, Battle};
    for (int i = 0; i < kSceneTableSize; ++i) {
      // Scenes 2 and 6 must stay empty in the real table.
      EXPECT_EQ(SceneUpdateFunctions[i] == nullptr, fakes[i] == nullptr) << i;
      SceneUpdateFunctions[i] = fakes[i];
    }
    ChapterFlowFunction = FlowToGreeting;
    g_ran.clear();
    // GameInProgress starts at 0 so the flow function runs only when a test asks for it.
    GameInProgress = 0;
  }
  void TearDown() override {
    for (int i = 0; i < kSceneTableSize; ++i) SceneUpdateFunctions[i] = saved_[i];
    ChapterFlowFunction = savedFlow_;
    // Restores the table and resets the shared globals the tests write.
    CurrentScene = 0;
    GameInProgress = 0;
  }
  SceneUpdateFn saved_[kSceneTableSize];
  SceneUpdateFn savedFlow_;
};

TEST_F(SceneDispatch, RunsTheSceneOfEachValueAndNothingForOthers) {
  const struct {
    int32_t scene;
    const char* runs;  // null: nothing runs and nothing is drawn
  } cases[] = {{0, "title"}, {1, "config"}, {2, nullptr},  {3, "prep"},   {4, "greeting"},
               {5, "card"},  {6, nullptr},  {7, "battle"}, {-1, nullptr}, {8, nullptr},
               {INT32_MIN, nullptr}, {1000, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    g_ran.clear();
    CurrentScene = c.scene;
    // Primed with 12345, a value no case uses, so the check below proves UpdateScene wrote
    // PreviousScene.
    PreviousScene = 12345;
    kit::StartRecording();
    UpdateScene();
    const auto calls = kit::StopRecording();
    if (c.runs == nullptr) {
      EXPECT_TRUE(g_ran.empty());
      EXPECT_TRUE(calls.empty());
    } else {
      EXPECT_EQ(g_ran, std::vector<std::string>{c.runs});
    }
    EXPECT_EQ(PreviousScene, c.scene);
  }
}

// The flow runs first only when GameInProgress is exactly 1, and the scene it sets runs in the
// same call. A start of SCENE_NONE_6 still ends in greeting, while 0 and 2 leave the flow out.
TEST_F(SceneDispatch, ChapterFlowRunsFirstOnlyWhileAGameIsInProgress) {
  const struct {
    uint8_t inProgress;
    int32_t scene;
    std::vector<std::string> runs;
    int32_t after;
  } cases[] = {
      // The flow's new scene runs in the same frame.
      {1, SCENE_TITLE, {"flow", "greeting"}, SCENE_TRIAL_GREETING},
      {1, SCENE_NONE_6, {"flow", "greeting"}, SCENE_TRIAL_GREETING},
      {0, SCENE_TITLE, {"title"}, SCENE_TITLE},
      {2, SCENE_TITLE, {"title"}, SCENE_TITLE},  // only exactly 1 counts
  };
  for (const auto& c : cases) {
    g_ran.clear();
    GameInProgress = c.inProgress;
    CurrentScene = c.scene;
    UpdateScene();
    EXPECT_EQ(g_ran, c.runs);
    EXPECT_EQ(CurrentScene, c.after);
    EXPECT_EQ(PreviousScene, c.after);
  }
}

// A scene set during an update does not run in that call. PreviousScene takes the value the update
// left (title), not the scene that ran, and the next call runs title.
TEST_F(SceneDispatch, ASceneChangedByAnUpdateRunsFromTheNextFrame) {
  SceneUpdateFunctions[SCENE_BATTLE] = BattleLeavesForTitle;
  CurrentScene = SCENE_BATTLE;
  UpdateScene();
  EXPECT_EQ(g_ran, std::vector<std::string>{"battle"});
  EXPECT_EQ(PreviousScene, SCENE_TITLE);  // as the update left it
  UpdateScene();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"battle", "title"}));
}

// Each call adds one frame; at 60 the counter returns to 0 and a second is added to the total and
// to the current slot. For example, a counter of 0 after 60 frames gives 0, total 10 → 11 and slot
// 5 → 6. Title adds to the total only. Values at 3599999 stay there, and values above it are left
// as they are, not lowered. From counter 59, 62 frames complete two seconds (after frames 1 and
// 61), so the total goes 7 → 9 and the counter ends at 1.
TEST(PlayTimeClock, CountsSecondsEverySixtyFrames) {
  const struct {
    const char* what;
    int32_t scene;
    int32_t slot;
    int32_t startCounter;
    uint32_t startTotal;
    int32_t startSlotSeconds;
    int frames;
    int32_t counter;
    uint32_t total;
    int32_t slotSeconds;
  } cases[] = {
      {"59 frames are not a second", SCENE_BATTLE, 3, 0, 10, 5, 59, 59, 10, 5},
      {"the 60th frame is", SCENE_BATTLE, 3, 0, 10, 5, 60, 0, 11, 6},
      {"two minutes", SCENE_PREPARATION, 11, 0, 0, 0, 7200, 0, 120, 120},
      {"the title counts the total only", SCENE_TITLE, 3, 0, 10, 5, 120, 0, 12, 5},
      {"total stays at the cap", SCENE_BATTLE, 0, 59, 3599999, 0, 1, 0, 3599999, 1},
      {"slot seconds stay at the cap", SCENE_BATTLE, 0, 59, 7, 3599999, 62, 1, 9, 3599999},
      {"above the cap nothing is added", SCENE_BATTLE, 0, 59, 4000000, 4000000, 1, 0, 4000000,
       4000000},
      {"scenes that run nothing still count", SCENE_NONE_2, 2, 0, 0, 0, 60, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Re-initialised each case so every other slot starts at 0 for the check below.
    InitSystemData();
    CurrentScene = c.scene;
    SystemData.currentSlot = c.slot;
    SystemData.playFrameCounter = c.startCounter;
    SystemData.totalPlaySeconds = c.startTotal;
    SystemData.slotPlaySeconds[c.slot] = c.startSlotSeconds;
    for (int i = 0; i < c.frames; ++i) CountPlayTime();
    EXPECT_EQ(SystemData.playFrameCounter, c.counter);
    EXPECT_EQ(SystemData.totalPlaySeconds, c.total);
    EXPECT_EQ(SystemData.slotPlaySeconds[c.slot], c.slotSeconds);
    for (int s = 0; s < kSaveSlotCount; ++s) {
      if (s != c.slot) {
        EXPECT_EQ(SystemData.slotPlaySeconds[s], 0) << "slot " << s;
      }
    }
  }
  // CurrentScene is a global shared with other tests.
  CurrentScene = 0;
}

// Slot numbers -1, 12 and 1000 still add to the total, but no slot entry changes. The counter is
// primed at 59 so a single call completes a second.
TEST(PlayTimeClock, AnUnusableSlotNumberCountsTheTotalOnly) {
  InitSystemData();
  CurrentScene = SCENE_BATTLE;
  for (int32_t slot : {-1, 12, 1000}) {
    SystemData.currentSlot = slot;
    SystemData.playFrameCounter = 59;
    const uint32_t before = SystemData.totalPlaySeconds;
    CountPlayTime();
    EXPECT_EQ(SystemData.totalPlaySeconds, before + 1);
  }
  for (int s = 0; s < kSaveSlotCount; ++s) EXPECT_EQ(SystemData.slotPlaySeconds[s], 0);
  CurrentScene = 0;
}

}  // namespace
