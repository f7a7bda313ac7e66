// The battle screen as the player sees it, read back as pixels from the real
// frame loop with the shipped data set: each check compares the screen, at
// the place a picture is drawn, with that picture's own texels.
#include <cmath>

#include "battle/field/battle_field.h"
#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_effects.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "game_session.h"

namespace {

using session::Frame;
using session::Picture;
using session::ShareShown;

class ScreenPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
    mapWindow_ = Picture("img/system/main/mapwindow.png");
    status_ = Picture("img/system/main/main_status.png");
    party_ = Picture("img/character/party.png");
    endings_ = Picture("img/system/main/gameover.png");
    hensei_ = Picture("img/system/main/hensei.png");
    bands_ = Picture("img/system/jougebar.png");
  }
  // Saves a failing screen beside the test's scratch files.
  void Keep(const harness::Image& shot, const std::string& name) {
    if (HasFailure()) shot.SavePng(harness::MakeTempFolder("battle-screen-shot") + "/" + name + ".png");
  }

  kit::Image mapWindow_, status_, party_, endings_, hensei_, bands_;
};

// The dark pixels of a screen rectangle.
int DarkPixels(const harness::Image& shot, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const harness::Pixel p = shot.At(x, y);
      n += (p.r < 110 && p.g < 110 && p.b < 110) ? 1 : 0;
    }
  }
  return n;
}

// The free cursor with the party on its cells and the HUD column; a trap
// alert and a damage number over the map; the status window; the system
// menu and its suspend question; game over.
TEST_F(ScreenPixels, MapUnitsHudStatusWindowMenuAndGameOver) {
  enum Stage { START, MAP, EFFECTS, EFFECTS_SHOWN, STATUS, BACK, MENU, SUSPEND_BOX, CLOSE_BOX, GAME_OVER, DONE } stage =
      START;
  int32_t wait = 0;
  const kit::Image signs = Picture("img/system/main/battle.png");
  const EffectRecord* alert = nullptr;
  const EffectRecord* damage = nullptr;
  session::Run([&](Frame& f) {
    const BattleScene& s = g_BattleScene;
    if (wait > 0) {
      --wait;
      return true;
    }
    switch (stage) {
      case START:
        if (f.index() == 2) {
          session::EnterBattle();
          stage = MAP;
        }
        return true;
      case MAP: {
        if (s.phase != PHASE_FREE_CURSOR) return f.index() < 400;
        const harness::Image shot = f.LastFrame();
        // Characters 1 and 6 stand away from the cursor: their walk frame
        // from the party sheet is on their cells.
        for (int32_t id : {1, 6}) {
          const CPlayerCharacter& p = *g_BattleField.players[id];
          const int32_t frame = p.animCounter / p.animPeriod;
          EXPECT_GT(ShareShown(shot, party_, p.sheetU + 62 * frame, p.sheetV, 62, 62,
                               static_cast<int>(p.screenX), static_cast<int>(p.screenY) - 9, 3),
                    0.8)
              << "character " << id;
        }
        EXPECT_GT(ShareShown(shot, mapWindow_, 0, 296, 202, 722, 1078, 0), 0.75) << "HUD column";
        EXPECT_GT(ShareShown(shot, mapWindow_, 592, 200, 148, 59, 10, 10, 4), 0.6) << "terrain panel";
        EXPECT_GT(DarkPixels(shot, 1140, 90, 20, 20), 8) << "the HUD number";
        Keep(shot, "map");
        // A trap alert above the ground right of the party; it rises for six
        // frames and then stays.
        alert = g_BattleField.effects[static_cast<size_t>(g_BattleField.nextEffect)];
        SpawnEffect(g_BattleField, 60 * 8 + 50, 60 * 1 + 20, EFFECT_TRAP_ALERT, 0, 0);
        stage = EFFECTS;
        wait = 8;
        return true;
      }
      case EFFECTS:
        // A damage number of 12, drawn where it starts on its first frame.
        damage = g_BattleField.effects[static_cast<size_t>(g_BattleField.nextEffect)];
        SpawnEffect(g_BattleField, 60 * 5, 60 * 1 + 20, EFFECT_DAMAGE, 12, -0.5f);
        stage = EFFECTS_SHOWN;
        return true;
      case EFFECTS_SHOWN: {
        const harness::Image shot = f.LastFrame();
        const int camX = static_cast<int>(std::lround(g_BattleCamera.cameraX));
        const int camY = static_cast<int>(std::lround(g_BattleCamera.cameraY));
        EXPECT_EQ(damage->frame, 1);
        EXPECT_GT(alert->frame, 6);
        EXPECT_GT(ShareShown(shot, signs, 354, 664, 49, 46, 530 + 180 - camX, 80 - 42 + 180 - camY, 3), 0.8)
            << "trap alert";
        EXPECT_GT(ShareShown(shot, signs, 725 + 19 * 1, 0, 19, 28, 300 + 180 - camX, 80 + 180 - camY, 2), 0.8)
            << "tens digit";
        EXPECT_GT(ShareShown(shot, signs, 725 + 19 * 2, 0, 19, 28, 300 + 199 - camX, 80 + 180 - camY, 2), 0.8)
            << "units digit";
        Keep(shot, "effects");
        f.Press(session::kKeyStatus);  // the cursor starts on character 0
        stage = STATUS;
        wait = 1;
        return true;
      }
      case STATUS: {
        EXPECT_EQ(s.phase, PHASE_STATUS);
        const harness::Image shot = f.LastFrame();
        EXPECT_GT(ShareShown(shot, status_, 0, 200, 220, 520, 850, 200), 0.75) << "status window";
        EXPECT_GT(DarkPixels(shot, 918, 307, 30, 18), 10) << "the attack figure";
        // The help line is on: its band at the foot of the screen and the
        // pointer on the first entry, the unit's name.
        EXPECT_GT(ShareShown(shot, bands_, 0, 215, 1280, 74, 0, 646), 0.6) << "help band";
        EXPECT_GT(ShareShown(shot, hensei_, 1966, 0, 52, 34, 843, 192, 3), 0.6) << "help pointer";
        Keep(shot, "status");
        f.Press(session::kKeyCancel);
        stage = BACK;
        return true;
      }
      case BACK:
        EXPECT_EQ(s.phase, PHASE_FREE_CURSOR);
        // An empty ground cell near the top left.
        g_MapCursor.cursorX = 1;
        g_MapCursor.cursorY = 1;
        f.Press(session::kKeyDecide);
        stage = MENU;
        return true;
      case MENU: {
        EXPECT_EQ(s.phase, PHASE_SYSTEM_MENU);
        if (s.menuCursor == 0) {
          const harness::Image shot = f.LastFrame();
          EXPECT_GT(ShareShown(shot, mapWindow_, 832, 277, 93, 193, 45, 200, 3), 0.6) << "menu panel";
          EXPECT_GT(ShareShown(shot, mapWindow_, 925, 277, 83, 35, 50, 218, 3), 0.8) << "entry 0 lit";
          Keep(shot, "menu");
        }
        // Down three times, a frame apart, onto the suspend entry, then decide.
        if (s.menuCursor < 3) {
          if (f.index() % 2 == 0) f.Press(session::kKeyDown);
          return true;
        }
        f.Press(session::kKeyDecide);
        stage = SUSPEND_BOX;
        wait = 1;  // a key down on two frames in a row is held, not pressed
        return true;
      }
      case SUSPEND_BOX: {
        EXPECT_EQ(s.confirmOpen, 1);
        const harness::Image shot = f.LastFrame();
        EXPECT_GT(ShareShown(shot, mapWindow_, 925, 382, 83, 35, 50, 323, 3), 0.8) << "entry 3 lit";
        EXPECT_GT(ShareShown(shot, mapWindow_, 202, 433, 334, 149, 380, 300), 0.8) << "suspend box";
        EXPECT_GT(ShareShown(shot, mapWindow_, 320, 295, 118, 32, 555, 392, 3), 0.8) << "no lit";
        Keep(shot, "suspend-box");
        f.Press(session::kKeyDecide);  // on "no"
        stage = CLOSE_BOX;
        return true;
      }
      case CLOSE_BOX:
        EXPECT_EQ(s.confirmOpen, 0);
        EXPECT_EQ(s.phase, PHASE_SYSTEM_MENU);
        g_BattleField.players[0]->dead = 1;  // the first lead falls
        stage = GAME_OVER;
        return true;
      case GAME_OVER: {
        if (s.phase != PHASE_GAME_OVER || s.phaseFrame < 160) return f.index() < 1200;
        const harness::Image shot = f.LastFrame();
        EXPECT_GT(ShareShown(shot, endings_, 1763, 0, 270, 111, 359, 274, 3), 0.8) << "left piece";
        EXPECT_GT(ShareShown(shot, endings_, 1763, 111, 270, 111, 682, 271, 3), 0.8) << "right piece";
        EXPECT_GT(ShareShown(shot, endings_, 1280, 0, 483, 475, 394, 113, 3), 0.8) << "subtitle";
        EXPECT_GT(DarkPixels(shot, 0, 400, 300, 40), 300 * 40 * 9 / 10) << "the dark band";
        // The game-over pictures (z 32767) cover the column's middle (z 32768).
        EXPECT_GT(ShareShown(shot, mapWindow_, 0, 296 + 600, 202, 122, 1078, 600), 0.75)
            << "HUD column stays";
        Keep(shot, "game-over");
        stage = DONE;
        return false;
      }
      case DONE:
        return false;
    }
    return false;
  });
  EXPECT_EQ(stage, DONE);
}

// The trial end: the thank-you pieces over their band with no HUD column,
// then the closing message on the parchment with its five lines.
TEST_F(ScreenPixels, TrialEndPiecesThenTheClosingMessage) {
  enum Stage { START, PIECES, MESSAGE, DONE } stage = START;
  const kit::Image story = Picture("img/arasuji/arasuji_trial.png");
  session::Run([&](Frame& f) {
    const BattleScene& s = g_BattleScene;
    switch (stage) {
      case START:
        if (f.index() == 2) session::EnterBattle();
        if (f.index() == 5) {
          for (CEnemyCharacter* e : g_BattleField.enemies) e->dead = 1;
        }
        if (f.index() > 5 && s.phase == PHASE_TRIAL_END) stage = PIECES;
        return f.index() < 20;
      case PIECES: {
        if (s.phaseFrame < 100) return true;
        const harness::Image shot = f.LastFrame();
        EXPECT_GT(ShareShown(shot, endings_, 1280, 475, 318, 114, 332, 242, 3), 0.8) << "left piece";
        EXPECT_GT(ShareShown(shot, endings_, 1598, 475, 318, 114, 650, 241, 3), 0.8) << "right piece";
        EXPECT_LT(ShareShown(shot, mapWindow_, 0, 296, 202, 722, 1078, 0), 0.3) << "no HUD column";
        Keep(shot, "trial-end");
        f.Press(session::kKeyDecide);
        stage = MESSAGE;
        return true;
      }
      case MESSAGE: {
        if (s.phaseFrame < 530) return f.index() < 400;
        const harness::Image shot = f.LastFrame();
        EXPECT_GT(ShareShown(shot, story, 0, 359, 1003, 359, 146, 59), 0.8) << "heading panel";
        EXPECT_GT(DarkPixels(shot, 270, 425, 500, 24), 400) << "first line";
        EXPECT_GT(DarkPixels(shot, 270, 561, 500, 24), 400) << "last line";
        EXPECT_LT(DarkPixels(shot, 270, 527, 500, 24), 20) << "the empty line";
        EXPECT_LT(ShareShown(shot, mapWindow_, 0, 296, 202, 722, 1078, 0), 0.3) << "no HUD column";
        Keep(shot, "trial-message");
        stage = DONE;
        return false;
      }
      case DONE:
        return false;
    }
    return false;
  });
  EXPECT_EQ(stage, DONE);
}

}  // namespace
