// Shared set-up of the battle-scene tests that step the phase machine and
// its parts directly: the battle-screen fixture (roster, empty stage, sound
// handles the recorder sees, sprite batches without pictures), a 20 x 14 map,
// the effect pool, and input fed as raw button states frame by frame.
#pragma once

#include <vector>

#include "battle/field/battle_field.h"
#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_effects.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/scene/phase_banner.h"
#include "battle_screen/screen_fixture.h"
#include "input/input.h"
#include "save/system_data.h"

class SceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MapBounds.maxX = 19;
    MapBounds.maxY = 13;
    if (g_BattleField.effects.size() != kEffectPoolSize) CreateEffectPool();
    for (EffectRecord* e : g_BattleField.effects) *e = EffectRecord();
    g_BattleField.nextEffect = 0;
    g_PhaseBanner = PhaseBanner();
    RawButtons = PreviousButtons = 0;
    for (CPlayerCharacter* p : g_BattleField.players) p->deployed = 0;
  }
  void TearDown() override {
    RawButtons = PreviousButtons = 0;
    ScreenTest::TearDown();
  }

  // This frame's buttons, as the input poll would leave the masks.
  static void Keys(ButtonMask raw) { UpdateInputMasks(raw); }
  // One battle frame with the given buttons down.
  static void Frame(ButtonMask raw = 0) {
    Keys(raw);
    UpdateBattleScene();
  }

  CPlayerCharacter& Deploy(int32_t id, int32_t x, int32_t y) {
    CPlayerCharacter& p = Player(id);
    p.deployed = 1;
    SetGridPosition(&p, x, y);
    return p;
  }
  CEnemyCharacter& AddEnemy(int32_t x, int32_t y) {
    CEnemyCharacter* e = CreateEnemyOfType(1);
    e->listIndex = static_cast<int32_t>(g_BattleField.enemies.size());
    SetGridPosition(e, x, y);
    g_BattleField.enemies.push_back(e);
    return *e;
  }
  static void PutCursor(int32_t x, int32_t y) {
    g_MapCursor.cursorX = x;
    g_MapCursor.cursorY = y;
    g_MapCursor.cursorPixelX = static_cast<float>(x * 60);
    g_MapCursor.cursorPixelY = static_cast<float>(y * 60);
  }
};
