// Suspending a new game's battle from the system menu through the real frame
// loop: the slot's two save files are written and the title returns.
#include <filesystem>

#include "assets/save_folder.h"
#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/scene/battle_effects.h"
#include "game_session.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"

namespace {

using session::Frame;

class LeaveBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
  }
};

TEST_F(LeaveBattle, SuspendFromANewGameWritesBothSavesAndOpensTheTitle) {
  enum Stage { START, FREE_CURSOR, MENU, BOX, ANSWER, LEAVING, TITLE } stage = START;
  uint64_t leftAt = 0, titleAt = 0;
  int32_t slot = -1;
  const EffectRecord* effect = nullptr;
  session::Run([&](Frame& f) {
    const BattleScene& s = g_BattleScene;
    switch (stage) {
      case START:
        if (f.index() == 2) {
          session::EnterNewGameBattle();
          stage = FREE_CURSOR;
        }
        return true;
      case FREE_CURSOR:
        if (s.phase != PHASE_FREE_CURSOR) return f.index() < 300;
        // An empty ground cell near the top left.
        g_MapCursor.cursorX = 1;
        g_MapCursor.cursorY = 1;
        f.Press(session::kKeyDecide);
        stage = MENU;
        return true;
      case MENU:
        EXPECT_EQ(s.phase, PHASE_SYSTEM_MENU);
        if (s.menuCursor != 3) {
          if (f.index() % 2 == 0) f.Press(session::kKeyUp);  // 0 wraps to 4, then 3
          return f.index() < 400;
        }
        f.Press(session::kKeyDecide);
        stage = BOX;
        return true;
      case BOX:
        EXPECT_EQ(s.confirmOpen, 1);
        EXPECT_EQ(s.confirmCursor, 1) << "the box opens on no";
        f.Press(session::kKeyLeft);
        stage = ANSWER;
        return true;
      case ANSWER:
        EXPECT_EQ(s.confirmCursor, 0);
        f.Press(session::kKeyDecide);
        slot = SystemData.currentSlot;
        stage = LEAVING;
        return true;
      case LEAVING:
        if (leftAt == 0) {
          EXPECT_EQ(s.phase, PHASE_LEAVING);
          EXPECT_EQ(s.leaving, 1);
          leftAt = f.index();
          // The slot screen's state as the slot screen left it, and a damage
          // number that is still rising when the title opens.
          SystemData.slotTargetX = SystemData.slotShownX = 500;
          SystemData.slotTargetY = SystemData.slotShownY = 300;
          SystemData.slotChosen = 1;
          SystemData.slotFrameStyle = 0;
          SystemData.spareGlobalValue = 9;
          effect = g_BattleField.effects[static_cast<size_t>(g_BattleField.nextEffect)];
          SpawnEffect(g_BattleField, 60, 60, EFFECT_DAMAGE, 5, -0.5f);
        }
        if (CurrentScene != SCENE_TITLE) return f.index() < 600;
        titleAt = f.index();
        stage = TITLE;
        return false;
      case TITLE:
        return false;
    }
    return false;
  });
  ASSERT_EQ(stage, TITLE);
  EXPECT_EQ(titleAt - leftAt, 60u) << "frames under the closing wipe";
  // The battle is gone and the title runs outside any game.
  EXPECT_EQ(GameInProgress, 0);
  EXPECT_EQ(g_BattleScene.phase, 0);
  EXPECT_EQ(g_BattleScene.leaving, 0);
  EXPECT_TRUE(g_BattleField.enemies.empty());
  EXPECT_EQ(g_ChapterProgress.chapter, 0);
  EXPECT_EQ(g_ChapterProgress.step, 0);
  // Both item lists are emptied; the slot screen opens as the title menu's
  // start entry leaves it.
  EXPECT_TRUE(g_ItemStore.partyItems.empty());
  EXPECT_TRUE(g_ItemStore.enemyItems.empty());
  EXPECT_EQ(g_ItemStore.partyCount, 0);
  EXPECT_EQ(g_ItemStore.enemyCount, 0);
  EXPECT_FLOAT_EQ(SystemData.slotTargetX, 74);
  EXPECT_FLOAT_EQ(SystemData.slotShownX, 74);
  EXPECT_FLOAT_EQ(SystemData.slotTargetY, 87);
  EXPECT_FLOAT_EQ(SystemData.slotShownY, 87);
  EXPECT_EQ(SystemData.slotChosen, 0);
  EXPECT_EQ(SystemData.slotFrameStyle, 1);
  EXPECT_EQ(SystemData.spareGlobalValue, 0);
  // The effect pool is not cleared: the number drawn under the closing wipe
  // runs on where the next battle map is drawn.
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->active, 1);
  EXPECT_EQ(effect->kind, EFFECT_DAMAGE);
  EXPECT_GE(effect->frame, 55);
  EXPECT_LT(effect->frame, 90);
  // Both files of the slot are there.
  const std::string folder = SaveFolderPath();
  const std::string slotFile = folder + "save0" + std::to_string(slot) + ".dat";
  const std::string battleFile = folder + "save0" + std::to_string(slot) + "chuukan.dat";
  EXPECT_FALSE(harness::ReadWholeFile(slotFile).empty()) << slotFile;
  EXPECT_FALSE(harness::ReadWholeFile(battleFile).empty()) << battleFile;
}

}  // namespace
