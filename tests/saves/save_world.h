// A game to save and load: a save folder of its own, the fourteen
// characters after a new game in slot 0, and a battle set up either from the
// shipped stage (through the data set, as the game does) or from a small
// stage made in the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/music.h"
#include "assets/save_folder.h"
#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "data/data_set.h"
#include "frame/scene.h"
#include "save/save_file.h"
#include "save/slot_file.h"
#include "save/suspend_file.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"
#include "support/harness.h"

class SaveWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/q_saves_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    CreateSaveFolders();
    harness::FreshGameRecords();  // a roster as the program makes it, not as a test left it
    CreatePlayerParty();
    FreeStageUnits(g_BattleField);
    MapBounds = MapBoundsRecord();
    CurrentBgm = 0;
    NewGameInBattle(0);
  }
  void TearDown() override {
    FreeStageUnits(g_BattleField);
    const std::string cmd = "chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // A new game confirmed in the slot, the way the slot screen and the chapter
  // flow lead it into the battle map (chapter 0, step 5, scene 7), with no
  // stage set up yet.
  static void NewGameInBattle(int32_t slot) {
    SystemData.slotCursor = slot;
    SystemData.currentSlot = slot;
    StartNewGameInSlot();
    g_ChapterProgress.chapter = 0;
    g_ChapterProgress.step = CHAPTER_STEP_BATTLE;
    g_ChapterProgress.hudNumber = 1;
    CurrentScene = SCENE_BATTLE;
  }

  // The shipped stage through the data set, as battle start loads it.
  static void SetUpShippedStage() {
    ASSERT_TRUE(dataset::OpenDataPack()) << "build the data set first";
    FreeStageUnits(g_BattleField);
    LoadStage();
    ASSERT_FALSE(g_BattleField.enemies.empty());
  }

  // A small stage: three enemies with weapons, two walls, `traps` traps of
  // the stage (a bear trap, then a pitfall) and the start cells of the
  // starting party.
  static CMapModel SmallStage(int traps) {
    CMapModel map;
    map.width = 20;
    map.height = 15;
    auto add = [&](int32_t kind, int32_t x, int32_t y, int32_t item = 0, int32_t ai = 0) {
      CObjectChip chip;
      chip.kind = kind;
      chip.x = x;
      chip.y = y;
      chip.itemId1 = item;
      chip.aiType = ai;
      map.objects.push_back(chip);
    };
    add(1, 10, 5, 1);
    add(100, 7, 2);
    add(10, 12, 3, 30, 1);
    add(100, 7, 3);
    add(13, 14, 8, 5);
    if (traps > 0) add(kTrapKindBearTrap, 11, 9);
    if (traps > 1) add(kTrapKindPitfall, 4, 6);
    add(200, 3, 6);
    add(201, 2, 5);
    add(206, 2, 7);
    return map;
  }

  // Battle start on a stage made in the test: the stage's units, walls and
  // traps anew, the enemy item list back to its placeholder and the stage's
  // weapons.
  static void SetUpStage(const CMapModel& map) {
    FreeStageUnits(g_BattleField);
    g_ItemStore.enemyItems.clear();
    g_ItemStore.enemyCount = 0;
    AddEnemyItem(g_ItemStore, 0);
    MapBounds.maxX = map.width - 1;
    MapBounds.maxY = map.height - 1;
    g_BattleField.trapCount = 0;
    PlaceStageObjects(map);
  }

  std::string SlotPath(int32_t slot = 0) const { return SaveFilePath(SlotFileName(slot)); }
  std::string BattlePath(int32_t slot = 0) const {
    return SaveFilePath(BattleSuspendFileName(slot));
  }

  // Both files of the current slot as they are on disk.
  struct Saved {
    std::string slot;
    std::string battle;
    bool operator==(const Saved& o) const { return slot == o.slot && battle == o.battle; }
  };
  Saved ReadSaved(int32_t slot = 0) const {
    return {harness::ReadWholeFile(SlotPath(slot)), harness::ReadWholeFile(BattlePath(slot))};
  }

  std::string root_;
};

// Lines joined with CR LF, each ended by one.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The CR LF lines of a file's text with some replaced (1-based numbers).
inline std::string ReplaceLines(const std::string& text,
                                const std::vector<std::pair<int, std::string>>& replaced) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  for (const auto& [number, line] : replaced) lines.at(number - 1) = line;
  return CrLf(lines);
}

// Bytes that are no save file (a fixed seed, so every run reads the same).
inline std::string Noise(size_t size) {
  std::string noise;
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(state >> 24));
  }
  return noise;
}
