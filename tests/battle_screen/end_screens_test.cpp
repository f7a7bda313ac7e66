// Game over and the trial end through the real frame loop: which keys count
// on which frame, how the pictures fade and slide, and the return to the
// title 60 frames after leaving.
#include <map>

#include "battle/field/battle_field.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "game_session.h"

namespace {

using session::Frame;

// One row of a timeline: on the frame whose phase counter reads `at`, press
// `key` (0: none; rows one frame apart use different keys, since a key down
// on two frames in a row is held, not pressed); after that frame expect the phase, the counter and the
// leaving flag, and (unless -1) the trial end's text alpha.
struct Step {
  int32_t at;
  uint32_t key;
  int32_t phase;
  int32_t phaseFrame;
  uint8_t leaving;
  int32_t textAlpha = -1;
};

// The end screen's values after the frame whose counter read `at`.
struct Look {
  int32_t at;
  int32_t alphaA, alphaB, slideA, slideB, bandAlpha, textAlpha;
};

// Enters a battle, ends it with `trigger` on its third frame and walks the
// steps in order; each look is checked once, the first time its frame
// passes. Returns the frames from the leaving frame to the title's first.
int32_t PlayEndTimeline(const std::function<void()>& trigger, int32_t endPhase,
                        const std::vector<Step>& steps, const std::vector<Look>& looks) {
  std::map<int32_t, Look> lookAt;
  for (const Look& l : looks) lookAt[l.at] = l;
  size_t next = 0;
  const Step* checkStep = nullptr;
  int32_t checkLook = -1;
  bool ended = false;
  uint64_t leftAt = 0, titleAt = 0;
  session::Run([&](Frame& f) {
    const BattleScene& s = g_BattleScene;
    if (checkStep != nullptr) {
      SCOPED_TRACE(testing::Message() << "after the frame counted " << checkStep->at);
      EXPECT_EQ(s.phase, checkStep->phase);
      EXPECT_EQ(s.phaseFrame, checkStep->phaseFrame);
      EXPECT_EQ(s.leaving, checkStep->leaving);
      if (checkStep->textAlpha >= 0) {
        EXPECT_EQ(s.endTextAlpha, checkStep->textAlpha);
      }
      checkStep = nullptr;
    }
    if (lookAt.count(checkLook) != 0) {
      const Look& l = lookAt[checkLook];
      SCOPED_TRACE(testing::Message() << "look after the frame counted " << l.at);
      EXPECT_EQ(s.endAlphaA, l.alphaA);
      EXPECT_EQ(s.endAlphaB, l.alphaB);
      if (endPhase == PHASE_GAME_OVER) {
        EXPECT_EQ(s.endSlideA, l.slideA);
        EXPECT_EQ(s.endSlideB, l.slideB);
      } else {
        EXPECT_EQ(s.endBandAlpha, l.bandAlpha);
        EXPECT_EQ(s.endTextAlpha, l.textAlpha);
      }
      lookAt.erase(checkLook);
    }
    if (f.index() == 2) session::EnterBattle();
    if (f.index() == 5) trigger();
    if (f.index() < 6) return true;
    if (!ended) {
      if (s.phase != endPhase) {
        ADD_FAILURE() << "the battle did not end; phase " << s.phase;
        return false;
      }
      ended = true;
    }
    if (leftAt == 0 && s.leaving == 1) leftAt = f.index();
    if (CurrentScene == SCENE_TITLE) {
      titleAt = f.index();
      return false;
    }
    const int32_t counter = s.phaseFrame + 1;  // what this frame's update will count
    checkLook = counter;
    if (next < steps.size() && steps[next].at == counter) {
      if (steps[next].key != 0) f.Press(steps[next].key);
      checkStep = &steps[next++];
    }
    return f.index() < 3000;
  });
  EXPECT_EQ(next, steps.size()) << "steps not reached";
  EXPECT_TRUE(lookAt.empty()) << "looks not reached";
  return titleAt != 0 && leftAt != 0 ? static_cast<int32_t>(titleAt - leftAt) : 0;
}

class EndScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
  }
};

constexpr uint32_t OK = session::kKeyDecide, NO = session::kKeyCancel;

TEST_F(EndScreens, GameOverWaitsFor150FramesThenLeavesForTheTitle) {
  const int32_t toTitle = PlayEndTimeline(
      [] { g_BattleField.players[0]->dead = 1; },  // the first lead falls
      PHASE_GAME_OVER,
      {
          {1, OK, PHASE_GAME_OVER, 1, 0},
          {100, NO, PHASE_GAME_OVER, 100, 0},
          {149, OK, PHASE_GAME_OVER, 149, 0},
          {165, 0, PHASE_GAME_OVER, 165, 0},
          {166, NO, PHASE_LEAVING, 0, 1},
          {59, 0, PHASE_LEAVING, 59, 1},
      },
      {
          // The band fades in by 4 a frame, the subtitle by 3 from frame 50;
          // the pieces slide from frame 110 and stop at 359 and 682.
          {49, 196, 0, -300, 1300, 255, 0},
          {50, 200, 3, -300, 1300, 255, 0},
          {64, 255, 45, -300, 1300, 255, 0},
          {109, 255, 180, -300, 1300, 255, 0},
          {110, 255, 183, -285, 1285, 255, 0},
          {150, 255, 255, 315, 685, 255, 0},
          {151, 255, 255, 330, 682, 255, 0},
          {152, 255, 255, 345, 682, 255, 0},
          {153, 255, 255, 359, 682, 255, 0},
          {160, 255, 255, 359, 682, 255, 0},
      });
  EXPECT_EQ(toTitle, 60) << "frames from leaving to the title";
}

TEST_F(EndScreens, TrialEndSkipsToItsMessageAndLeavesFromFrame600) {
  const int32_t toTitle = PlayEndTimeline(
      [] {
        for (CEnemyCharacter* e : g_BattleField.enemies) e->dead = 1;  // no enemy is left
      },
      PHASE_TRIAL_END,
      {
          {1, 0, PHASE_TRIAL_END, 1, 0, 0},
          {89, OK, PHASE_TRIAL_END, 89, 0},
          {90, NO, PHASE_TRIAL_END, 500, 0, 10},
          {501, NO, PHASE_TRIAL_END, 501, 0},
          {599, OK, PHASE_TRIAL_END, 599, 0},
          // Leaving puts the trial end back to its start under the closing
          // wipe, with the message hidden again.
          {600, NO, PHASE_TRIAL_END, 0, 1},
          {1, 0, PHASE_TRIAL_END, 1, 1, 0},
          {59, OK, PHASE_TRIAL_END, 59, 1},
      },
      {
          // The band by 15 a frame, the pieces by 10 from frame 20, the
          // glow fading by 10 from frame 40; the message by 10 from 500.
          {17, 255, 0, 0, 0, 255, 0},
          {20, 255, 10, 0, 0, 255, 0},
          {40, 255, 210, 0, 0, 245, 0},
          {80, 255, 255, 0, 0, 0, 0},
          {524, 255, 255, 0, 0, 0, 250},
          {525, 255, 255, 0, 0, 0, 255},
      });
  EXPECT_EQ(toTitle, 60) << "frames from leaving to the title";
}

}  // namespace
