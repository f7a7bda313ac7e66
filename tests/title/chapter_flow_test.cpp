// The chapter flow over (chapter, step, sceneDone) and the two story screens'
// timings: decide, the covering wipe, the report 61 frames later, the fade-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/screen_wipe.h"
#include "frame/scene.h"
#include "screens/chapter_flow.h"
#include "screens/title_scene.h"
#include "title_fixture.h"

namespace {

using titletest::ScreenTest;

class ChapterFlow : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    savedProgress_ = g_ChapterProgress;
    savedScene_ = CurrentScene;
    savedWipe_ = ScreenWipe;
  }
  void TearDown() override {
    g_ChapterProgress = savedProgress_;
    CurrentScene = savedScene_;
    ScreenWipe = savedWipe_;  // a test may mark it with a type no wipe has
    ScreenTest::TearDown();
  }
  ChapterProgress savedProgress_;
  int32_t savedScene_ = 0;
  ScreenWipeRecord savedWipe_;
};

TEST_F(ChapterFlow, TablesHoldTheFiveChaptersAndTheRestIsEmpty) {
  InitChapterTables();
  const ChapterProgress& p = g_ChapterProgress;
  EXPECT_EQ(p.chapterLabel[0], "序章");
  EXPECT_EQ(p.chapterTitle[0], "出会い");
  EXPECT_EQ(p.chapterLabel[4], "４章");
  EXPECT_EQ(p.chapterTitle[4], "戦陣　～想いへの一歩～");
  for (int32_t i = 5; i < kChapterTableSize; ++i) {
    EXPECT_TRUE(p.chapterLabel[i].empty()) << i;
    EXPECT_TRUE(p.chapterTitle[i].empty()) << i;
  }
  EXPECT_EQ(p.hudNumber, 1);
  EXPECT_EQ(p.chapter, 0);
  EXPECT_EQ(p.step, 0);
  EXPECT_EQ(p.sceneDone, 0);
}

TEST_F(ChapterFlow, StepsLeadFromTheGreetingThroughTheCardToTheBattle) {
  const struct Case {
    const char* what;
    int32_t chapter, step;
    uint8_t done;
    int32_t sceneBefore;
    int32_t stepAfter;
    uint8_t doneAfter;
    int32_t sceneAfter;
    int32_t wipeType;  // -1: no wipe started; -2: the battle start's own
  } cases[] = {
      {"greeting is forced every frame", 0, 0, 0, 0, 0, 0, 4, -1},
      {"whatever else set the scene", 0, 0, 0, 7, 0, 0, 4, -1},
      {"a finished greeting opens the card", 0, 0, 1, 4, 1, 0, 5, 0},
      {"the card runs on", 0, 1, 0, 5, 1, 0, 5, -1},
      {"a finished card starts the battle", 0, 1, 1, 5, 5, 0, 7, -2},
      {"the battle runs on", 0, 5, 0, 7, 5, 0, 7, -1},
      {"a report during the battle stays unread", 0, 5, 1, 7, 5, 1, 7, -1},
      {"an unknown step does nothing", 0, 3, 1, 0, 3, 1, 0, -1},
      {"another chapter never changes the scene", 1, 0, 1, 0, 0, 1, 0, -1},
      {"nor does a negative one", -1, 1, 1, 3, 1, 1, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ChapterProgress.chapter = c.chapter;
    g_ChapterProgress.step = c.step;
    g_ChapterProgress.sceneDone = c.done;
    g_ChapterTitleScene.fadingOut = 1;
    g_ChapterTitleScene.frame = 99;
    CurrentScene = c.sceneBefore;
    ScreenWipe.type = 3;  // no real wipe has this type: shows whether one was started
    AdvanceChapterFlow();
    EXPECT_EQ(g_ChapterProgress.step, c.stepAfter);
    EXPECT_EQ(g_ChapterProgress.sceneDone, c.doneAfter);
    EXPECT_EQ(CurrentScene, c.sceneAfter);
    if (c.wipeType == -1) {
      EXPECT_EQ(ScreenWipe.type, 3);
    } else if (c.wipeType >= 0) {
      EXPECT_EQ(ScreenWipe.type, c.wipeType);
      EXPECT_EQ(ScreenWipe.frame, 0);
      EXPECT_EQ(g_ChapterTitleScene.fadingOut, 0) << "the card starts afresh";
      EXPECT_EQ(g_ChapterTitleScene.frame, 0);
    }
  }
}

struct StoryCase {
  const char* name;
  StoryScreen* screen;
  std::function<void()> update;
};

class StoryScreens : public ChapterFlow {
 protected:
  std::vector<StoryCase> Screens() {
    return {{"greeting", &g_TrialGreetingScene, UpdateTrialGreetingScene},
            {"chapter card", &g_ChapterTitleScene, UpdateChapterTitleScene}};
  }
  void Frame(const StoryCase& s, ButtonMask keys) {
    Press(keys);
    s.update();
  }
};

// Decide may come in the very first frame; later presses during the fade-out
// change nothing, and the screen reports on the 61st frame after the first.
TEST_F(StoryScreens, DecideStartsTheFadeOutAndTheScreenReportsSixtyOneFramesLater) {
  for (const StoryCase& s : Screens()) {
    SCOPED_TRACE(s.name);
    g_ChapterProgress.sceneDone = 0;
    s.screen->fadingOut = 0;
    s.screen->frame = 0;
    Frame(s, kButtonDecide);
    EXPECT_EQ(s.screen->fadingOut, 1);
    EXPECT_EQ(s.screen->frame, 0);
    EXPECT_EQ(ScreenWipe.type, 7);
    for (int frame = 1; frame <= 60; ++frame) {
      Frame(s, frame % 7 == 0 ? kButtonDecide : 0);
      ASSERT_EQ(g_ChapterProgress.sceneDone, 0) << "frame " << frame;
      ASSERT_EQ(s.screen->frame, frame);
    }
    Frame(s, 0);
    EXPECT_EQ(g_ChapterProgress.sceneDone, 1);
    // It keeps saying so until the flow takes it.
    g_ChapterProgress.sceneDone = 0;
    Frame(s, 0);
    EXPECT_EQ(g_ChapterProgress.sceneDone, 1);
  }
}

TEST_F(StoryScreens, WithoutDecideTheScreenStaysAndNeverReports) {
  for (const StoryCase& s : Screens()) {
    SCOPED_TRACE(s.name);
    g_ChapterProgress.sceneDone = 0;
    s.screen->fadingOut = 0;
    s.screen->frame = 0;
    for (int frame = 0; frame < 200; ++frame) Frame(s, kButtonCancel);
    EXPECT_EQ(g_ChapterProgress.sceneDone, 0);
    EXPECT_EQ(s.screen->fadingOut, 0);
  }
}

// Only the first showing in a run fades in (5 a frame, full after 51 frames);
// a later showing starts where the first ended.
TEST_F(StoryScreens, FadeInOnlyTheFirstTimeInARun) {
  const struct {
    const char* name;
    StoryScreen* screen;
    std::function<void()> update;
    int32_t slot;
  } screens[] = {{"greeting", &g_TrialGreetingScene, UpdateTrialGreetingScene, 5},
                 {"chapter card", &g_ChapterTitleScene, UpdateChapterTitleScene, 8}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    g_ChapterProgress.chapter = 0;
    *s.screen = StoryScreen{};
    std::vector<uint32_t> alphas;
    for (int frame = 0; frame < 52; ++frame) {
      Take();
      Press(0);
      s.update();
      const auto quads = QuadsOf(Take(), s.slot);
      ASSERT_EQ(quads.size(), 1u);
      alphas.push_back(quads[0].color >> 24);
    }
    EXPECT_EQ(alphas[0], 5u);
    EXPECT_EQ(alphas[49], 250u);
    EXPECT_EQ(alphas[50], 255u);
    EXPECT_EQ(alphas[51], 255u);
    // A new game resets only the fade-out.
    s.screen->fadingOut = 0;
    s.screen->frame = 0;
    Take();
    s.update();
    EXPECT_EQ(QuadsOf(Take(), s.slot)[0].color >> 24, 255u);
  }
}

// The greeting's trial picture and text belong to chapter 0 alone.
TEST_F(StoryScreens, GreetingShowsTheTrialPictureOnlyInChapterZero) {
  for (int32_t chapter : {0, 1, 2}) {
    g_ChapterProgress.chapter = chapter;
    Take();
    Press(0);
    UpdateTrialGreetingScene();
    const auto calls = Take();
    EXPECT_EQ(QuadsOf(calls, 5).size(), 1u) << chapter;
    EXPECT_EQ(QuadsOf(calls, 6).size(), chapter == 0 ? 1u : 0u) << chapter;
    EXPECT_EQ(QuadsOf(calls, 0).size(), 1u) << "the title picture is the backdrop";
    EXPECT_EQ(QuadsOf(calls, kBandSpriteSlot).size(), 2u) << "top and bottom band";
    EXPECT_EQ(QuadsOf(calls, kWipeSpriteSlot).size() >= 1u, true);
  }
}

}  // namespace
