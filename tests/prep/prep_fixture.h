// Shared set-up of the preparation-screen tests that call the screen's
// functions directly: the battle-screen fixture (fresh roster, recorded
// sprite batches) with the preparation record at its start values.
#pragma once

#include <initializer_list>
#include <vector>

#include "battle_screen/screen_fixture.h"
#include "screens/item_screen.h"
#include "screens/prep_scene.h"

class PrepTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitPrepScene();
  }
  void TearDown() override {
    InitPrepScene();
    ScreenTest::TearDown();
  }

  // Exactly these characters are in the party.
  void SetParty(std::initializer_list<int32_t> ids) {
    for (CPlayerCharacter* p : g_BattleField.players) p->inParty = 0;
    for (int32_t id : ids) Player(id).inParty = 1;
  }

  // One frame of a screen function with these buttons pressed (held and
  // free as a key pressed this frame leaves them).
  template <typename Fn>
  void Frame(ButtonMask pressed, Fn fn) {
    InputMasks = InputMaskWords{pressed, 0, static_cast<ButtonMask>(~pressed)};
    fn();
    InputMasks = InputMaskWords{0, 0, 0};
  }
};
