// The battle camera, the effect ring and the phase banner's and help line's
// values, frame by frame.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/luna.h"
#include "scene_fixture.h"

namespace {

// Fixture for the camera and cursor-follow tests: every test starts from a default camera on a 100
// x 100 cell map, so the scroll clamp stays out of the way unless a case sets its own bounds.
class CameraTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MapBounds.maxX = 99;
    MapBounds.maxY = 99;
    g_BattleCamera = BattleCamera();
  }
  // The cursor this far from the point the camera keeps it near.
  static void CursorOffset(float dx, float dy) {
    // With dx and dy of 0 the cursor sits exactly on that point, 400 px right of and 200 px below
    // the camera's corner, which is the case where the velocity only decays.
    g_MapCursor.cursorPixelX = g_BattleCamera.cameraX + 400.0f + dx;
    g_MapCursor.cursorPixelY = g_BattleCamera.cameraY + 200.0f + dy;
  }
};

// Traced decay case: a velocity of 1.0 loses 0.15 a frame, 0.85, 0.7 down to 0.25, and the next
// value, 0.1, snaps to 0. Far right reaches 5.95 on its first frame and the 10 px cap on its
// second, while a held vertical key reaches the cap at once.
TEST_F(CameraTest, VelocityFollowsTheCursor) {
  const struct Case {
    const char* what;
    float dx, dy, startVx, startVy;
    ButtonMask held;
    std::vector<float> vx, vy;  // after each frame
  } cases[] = {
      {"far right, no key: 5.95 then full speed", 500, 0, 0, 0, 0, {5.95f, 10.0f}, {0, 0}},
      {"far below, no key: 9.95 at once", 0, 500, 0, 0, 0, {0}, {9.95f}},
      {"far below, a vertical key down: 10 at once", 0, 500, 0, 0, kButtonDown, {0}, {10.0f}},
      {"on the point: decays and snaps to 0", 0, 0, 1.0f, -1.0f, 0,
       {0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.0f}, {-0.85f, -0.7f, -0.55f, -0.4f, -0.25f, 0.0f}},
  };
  // Each case restarts the camera at 1000, 1000 on the large map, so no clamp touches the
  // velocities; the length of vx sets the frame count, so vy must list as many frames.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_BattleCamera = BattleCamera();
    g_BattleCamera.cameraX = g_BattleCamera.cameraY = 1000.0f;
    g_BattleCamera.velocityX = c.startVx;
    g_BattleCamera.velocityY = c.startVy;
    CursorOffset(c.dx, c.dy);
    RawButtons = PreviousButtons = c.held;
    Keys(c.held);
    for (size_t i = 0; i < c.vx.size(); ++i) {
      UpdateBattleCamera();
      EXPECT_NEAR(g_BattleCamera.velocityX, c.vx[i], 1e-4) << "frame " << i + 1;
      EXPECT_NEAR(g_BattleCamera.velocityY, c.vy[i], 1e-4) << "frame " << i + 1;
    }
  }
}

// Cases start with velocity pushing into an edge: 455 + 10 would be 465 and stops at 460, and 478
// + 10 stops at 480. The upper limit moves 60 px per cell, so for the 10 x 5 map it is 460 - 10 *
// 60 = -140 and 480 - 9 * 60 = -60, below the lower limit of 0 held in the first case.
TEST_F(CameraTest, ScrollBounds) {
  const struct Case {
    const char* what;
    int maxX, maxY;
    float x, y, vx, vy;
    float endX, endY;
  } cases[] = {
      {"top-left corner holds", 19, 13, 0, 0, -10, -10, 0, 0},
      {"the 20 x 14 map's far corner", 19, 13, 455, 478, 10, 10, 460, 480},
      {"a map too small to scroll: the upper limit wins", 9, 4, 0, 0, 0, 0, -140, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapBounds.maxX = c.maxX;
    MapBounds.maxY = c.maxY;
    g_BattleCamera = BattleCamera();
    g_BattleCamera.cameraX = c.x;
    g_BattleCamera.cameraY = c.y;
    g_BattleCamera.velocityX = c.vx;
    g_BattleCamera.velocityY = c.vy;
    CursorOffset(0, 0);
    Keys(0);
    UpdateBattleCamera();
    EXPECT_FLOAT_EQ(g_BattleCamera.cameraX, c.endX);
    EXPECT_FLOAT_EQ(g_BattleCamera.cameraY, c.endY);
  }
}

// The shake draws from the runtime's 15-bit generator, whose first outputs
// from state 1 are 41, 18467, 6334, 26500, 19169, 15724.
TEST_F(CameraTest, ShakeOffsetsFromTheGenerator) {
  // One full shake step draws two generator outputs, r1 for x and r2 for y, and offsets by the
  // amplitude times the cosine and sine of twice each.
  const float a = 10.0f;
  auto full = [a](int r1, int r2, float& x, float& y) {
    x += LunaMath::Cos(2 * r1) * a;
    y += LunaMath::Sin(2 * r2) * a;
  };
  const struct Case {
    const char* what;
    int frames;
    int storedAngle;
    float dx, dy;  // offset after one update
    int framesLeft, angleAfter;
  } cases[] = {
      {"even count: a full and a fresh half step", 18, 0, 0, 0, 16, 2 * 6334},
      {"odd count: the half step goes back along the stored angle", 3, 1000, 0, 0, 1, 1000},
  };
  // Reseeding with 1 makes both cases draw 41 and 18467 for the full step; only the even case
  // draws a third output, 6334, for a fresh half-step angle. The half step adds when the count
  // left is even (16) and goes back when it is odd (1).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit_srand(1);
    g_BattleCamera = BattleCamera();
    g_BattleCamera.cameraX = g_BattleCamera.cameraY = 1000.0f;
    g_BattleCamera.shakeAmplitude = a;
    g_BattleCamera.shakeFrames = c.frames;
    g_BattleCamera.shakeAngle = c.storedAngle;
    CursorOffset(0, 0);
    Keys(0);
    UpdateBattleCamera();
    float x = 1000.0f, y = 1000.0f;
    full(41, 18467, x, y);
    const float sign = c.framesLeft % 2 == 0 ? 1.0f : -1.0f;
    x += sign * 0.5f * a * LunaMath::Cos(c.angleAfter);
    y += sign * 0.5f * a * LunaMath::Sin(c.angleAfter);
    EXPECT_NEAR(g_BattleCamera.cameraX, x, 1e-3);
    EXPECT_NEAR(g_BattleCamera.cameraY, y, 1e-3);
    EXPECT_EQ(g_BattleCamera.shakeFrames, c.framesLeft);
    EXPECT_EQ(g_BattleCamera.shakeAngle, c.angleAfter);
  }
  // An 18-frame shake lasts nine updates.
  g_BattleCamera.shakeFrames = 18;
  // The 18-frame shake runs on from the last case's generator state without reseeding; the count
  // drops by two per update, so 18 reaches 0 in nine, and the 100-update cap only ends a loop
  // whose count fails to fall.
  int updates = 0;
  while (g_BattleCamera.shakeFrames > 0 && updates < 100) {
    UpdateBattleCamera();
    ++updates;
  }
  EXPECT_EQ(updates, 9);
}

// The cursor's pixel position eases after its cell in 20, 10 and 4 px steps
// and snaps the last few; near the view's edge it pushes the camera.
TEST_F(CameraTest, CursorEasesAfterItsCell) {
  // Cell 5 is 300 px at 60 px per cell; with the y cell and pixel both 0 only x moves. Traced: 20
  // px steps to 260, then 10 px steps while 40 to 20 px remain (270, 280, 290), 4 px steps at 10
  // and 6 px left (294, 298), and the last 2 px snap to 300.
  g_MapCursor.cursorX = 5;
  g_MapCursor.cursorPixelX = 0;
  g_MapCursor.cursorY = 0;
  g_MapCursor.cursorPixelY = 0;
  std::vector<float> seen;
  for (int i = 0; i < 20 && g_MapCursor.cursorPixelX != 300.0f; ++i) {
    UpdateCameraFollow();
    seen.push_back(g_MapCursor.cursorPixelX);
  }
  const std::vector<float> expected = {20,  40,  60,  80,  100, 120, 140, 160, 180, 200,
                                       220, 240, 260, 270, 280, 290, 294, 298, 300};
  EXPECT_EQ(seen, expected);

  // Pushes reuse the same easing: toward cell 14 at 840 px, 800 steps 10 to 810 and 770 steps 20
  // to 790, and the camera moves by the amount the cursor crossed the edge.
  const struct Case {
    float pixel, camera;
    int cell;
    float cameraAfter;
  } pushes[] = {
      {800, 0, 14, 10},    // 810 px into the view after the step: pushed right
      {770, 0, 14, 0},     // 790 px in: not yet at the edge
      {825, 0, 14, 0},     // at the edge but within 20 px of the cell: no push
      {400, 410, 5, 400},  // past the left edge moving left: pushed back
  };
  for (const auto& p : pushes) {
    g_MapCursor.cursorX = p.cell;
    g_MapCursor.cursorPixelX = p.pixel;
    g_BattleCamera.cameraX = p.camera;
    UpdateCameraFollow();
    EXPECT_FLOAT_EQ(g_BattleCamera.cameraX, p.cameraAfter) << p.pixel << " " << p.camera;
  }
}

// Fixture for the effect records in g_BattleField.effects; a spawn lands in the record nextEffect
// names, so tests reset it to 0 to reach record 0.
class EffectsTest : public SceneTest {
 protected:
  // Runs n frames of a record and returns the drawing of the last one.
  std::vector<std::string> Run(EffectRecord& e, int n) {
    std::vector<std::string> last;
    // Each frame's recorded drawing replaces the previous one, so only the nth frame's quads come
    // back, and n of 0 returns an empty list.
    for (int i = 0; i < n; ++i) last = Record([&] { UpdateAndDrawEffect(e); });
    return last;
  }
  static EffectRecord& Record0() { return *g_BattleField.effects[0]; }
};

// Spawn i goes to record i mod 200: the 200th spawn fills record 199, the 201st wraps to record 0
// with x 200 and leaves nextEffect at 1, and record 200 is never made active.
TEST_F(EffectsTest, RingWrapsAfter200AndNeverUsesTheLastRecord) {
  for (int i = 0; i < 201; ++i) {
    SpawnEffect(g_BattleField, static_cast<float>(i), 0, 2, 5, 0);
  }
  EXPECT_EQ(g_BattleField.nextEffect, 1);
  EXPECT_FLOAT_EQ(Record0().x, 200.0f) << "the 201st spawn reuses record 0";
  EXPECT_FLOAT_EQ(g_BattleField.effects[199]->x, 199.0f);
  EXPECT_EQ(g_BattleField.effects[200]->active, 0);
}

TEST_F(EffectsTest, LifetimeOfEachKind) {
  const struct Case {
    int kind;
    int frames;
  } cases[] = {{EFFECT_DAMAGE, 90}, {EFFECT_MISS, 90}, {EFFECT_TRAP_ALERT, 60}};
  for (const Case& c : cases) {
    // Each kind's spawn goes into record 0; the count is the number of updates until active leaves
    // 1, capped at 1000.
    g_BattleField.nextEffect = 0;
    SpawnEffect(g_BattleField, 0, 0, c.kind, 3, 0);
    int frames = 0;
    while (Record0().active == 1 && frames < 1000) {
      UpdateAndDrawEffect(Record0());
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.kind;
    EXPECT_EQ(Record0().kind, EFFECT_FREE);
  }
}

// Where each kind is drawn on its first frame and later, relative to the
// camera and the map's three-cell border.
TEST_F(EffectsTest, DrawnRelativeToTheCamera) {
  // With the camera at 100, 50 and a spawn at 240, 140, the screen spot is 240 + 3 * 60 - 100 =
  // 320 and 140 + 180 - 50 = 270. Digit sources sit 19 px apart from 725 for 0, so 7 is at 858 and
  // 9 at 896, and a second digit lands 19 px right, at 339.
  g_BattleCamera.cameraX = 100;
  g_BattleCamera.cameraY = 50;
  const struct Case {
    const char* what;
    int kind;
    float value;
    int frames;
    std::vector<std::string> quads;
  } cases[] = {
      {"damage 12: two digits", EFFECT_DAMAGE, 12, 1,
       {"Q37 (744,0,19,28)->(320,270,19,28) z32767 FFFFFFFF",
        "Q37 (763,0,19,28)->(339,270,19,28) z32767 FFFFFFFF"}},
      {"damage 7: one digit in the second place", EFFECT_DAMAGE, 7, 1,
       {"Q37 (858,0,19,28)->(339,270,19,28) z32767 FFFFFFFF"}},
      {"damage 0", EFFECT_DAMAGE, 0, 1, {"Q37 (725,0,19,28)->(339,270,19,28) z32767 FFFFFFFF"}},
      {"damage above 99 shows 99", EFFECT_DAMAGE, 250, 1,
       {"Q37 (896,0,19,28)->(320,270,19,28) z32767 FFFFFFFF",
        "Q37 (896,0,19,28)->(339,270,19,28) z32767 FFFFFFFF"}},
      {"miss: already 3.8 px up on its first frame", EFFECT_MISS, 0, 1,
       {"Q37 (954,133,58,29)->(312,251.2,58,29) z32767 FFFFFFFF"}},
      {"trap alert: rises 42 px and stays", EFFECT_TRAP_ALERT, 0, 30,
       {"Q37 (354,664,49,46)->(320,228,49,46) z32767 FFFFFFFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_BattleField.nextEffect = 0;
    // Only damage spawns with -0.5 as the last argument; the other kinds pass 0.
    SpawnEffect(g_BattleField, 240, 140, c.kind, c.value, c.kind == EFFECT_DAMAGE ? -0.5f : 0.0f);
    EXPECT_EQ(Run(Record0(), c.frames), c.quads);
  }
}

// The bounce keeps seven tenths, so -2.8 means the speed was 4 px per frame in size when it
// bounced; these 40 frames plus the 50 below make the 90-frame damage lifetime, and the last
// drawing uses alpha 9B, which is 155.
TEST_F(EffectsTest, DamageBouncesOnFrame40) {
  SpawnEffect(g_BattleField, 0, 100, EFFECT_DAMAGE, 5, 0);
  float lowest = 100;
  for (int f = 1; f <= 40; ++f) {
    UpdateAndDrawEffect(Record0());
    lowest = std::min(lowest, Record0().y);
  }
  EXPECT_NEAR(lowest, 100 - 38.0f, 0.3f);
  EXPECT_NEAR(Record0().speedY, -2.8f, 1e-3) << "the bounce keeps seven tenths";
  const std::vector<std::string> last = Run(Record0(), 50);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_NE(last[0].find(" 9BFFFFFF"), std::string::npos) << "the last drawing has alpha 155";
  EXPECT_EQ(Record0().active, 0);
}

class BannerTest : public SceneTest {
 protected:
  // Draws frames 0 to 89 and notes the values after the given frames.
  template <typename Draw>
  std::vector<PhaseBanner> Run(Draw draw, std::vector<int> looks) {
    // Looks are matched inside the frame loop, so snapshots come back in frame order whatever
    // order looks lists, and a frame listed twice is copied twice.
    std::vector<PhaseBanner> seen;
    for (int f = 0; f < 90; ++f) {
      g_BattleScene.phaseFrame = f;
      draw();
      for (int l : looks) {
        if (l == f) seen.push_back(g_PhaseBanner);
      }
    }
    return seen;
  }
};

TEST_F(BannerTest, BandLabelAndRingsOverNinetyFrames) {
  g_PhaseBanner = PhaseBanner{1280, 310, 320, 310, 255, 0, 0, 16384};
  const std::vector<PhaseBanner> player = Run(DrawPlayerPhaseBanner, {9, 15, 22, 39, 49, 71});
  const float playerBand[] = {680, 320, 264, 128, 128, -972};
  const int labelAlpha[] = {0, 120, 255, 255, 255, 0};
  for (size_t i = 0; i < player.size(); ++i) {
    EXPECT_FLOAT_EQ(player[i].bandX, playerBand[i]) << i;
    EXPECT_EQ(player[i].labelAlpha, labelAlpha[i]) << i;
  }
  const int outer = g_PhaseBanner.outerAngle;
  const int inner = g_PhaseBanner.innerAngle;
  // Over 90 frames the outer ring turns 16 frames at 250, 44 at 50 and 30 at 250 from 16384,
  // reaching 30084; the inner ring turns the other way at 220, 40 and 220, ending at -11880.
  EXPECT_EQ(outer, 16384 + 16 * 250 + 44 * 50 + 30 * 250);
  EXPECT_EQ(inner, -(16 * 220 + 44 * 40 + 30 * 220));

  // Reset starts the band over for the enemy banner but, as the last two checks show, leaves both
  // ring angles where the player banner stopped them.
  ResetPhaseBanner();
  const std::vector<PhaseBanner> enemy = Run(DrawEnemyPhaseBanner, {0, 15, 39});
  EXPECT_FLOAT_EQ(enemy[0].bandX, -740);
  EXPECT_FLOAT_EQ(enemy[1].bandX, 160);
  EXPECT_FLOAT_EQ(enemy[2].bandX, 352);
  EXPECT_EQ(enemy[0].outerAngle, outer + 250) << "the rings go on from the player banner's angles";
  EXPECT_EQ(enemy[0].innerAngle, inner - 220);
}

// The help cursor has 27 entries, 0 to 26, and wraps at both ends; when down is held it moves on
// the press, on frame 16, then every third frame, 19 and 22.
TEST_F(BannerTest, HelpCursorKeys) {
  struct Stretch {
    int frames;
    ButtonMask raw;
  };
  const struct Case {
    const char* what;
    int start;
    std::vector<Stretch> input;
    std::vector<int> steps;  // frames on which the index moved
    int index;               // where it ends
    int pointerX, pointerY;
  } cases[] = {
      {"held down: the press, the 15th held frame, then every third", 0, {{22, kButtonDown}},
       {1, 16, 19, 22}, 4, 834, 257},
      {"up and down in one frame: down", 5, {{1, kButtonUp | kButtonDown}}, {1}, 6, 814, 322},
      {"down from 26 wraps to 0", 26, {{1, kButtonDown}}, {1}, 0, 843, 192},
      {"up from 0 wraps to 26", 0, {{1, kButtonUp}}, {1}, 26, 920, 680},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HelpCursor help;
    help.index = c.start;
    // Both masks start at zero, so a case's first frame reads as a fresh press; the frame count
    // runs on across all of a case's stretches.
    RawButtons = PreviousButtons = 0;
    std::vector<int> steps;
    int frame = 0;
    for (const Stretch& s : c.input) {
      for (int i = 0; i < s.frames; ++i) {
        ++frame;
        const int before = help.index;
        Keys(s.raw);
        UpdateHelpCursor(help);
        if (help.index != before) steps.push_back(frame);
      }
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(help.index, c.index);
    EXPECT_EQ(help.pointerX, c.pointerX);
    EXPECT_EQ(help.pointerY, c.pointerY);
  }
}

}  // namespace
