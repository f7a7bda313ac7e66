// Shared set-up of the battle-core tests: a fresh roster, empty stage lists,
// an empty item store and default screen records, so each test starts from
// the state of a program that has just started.
#pragma once

#include <gtest/gtest.h>

#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "screens/prep_scene.h"

inline void ResetBattleGlobals() {
  FreeStageUnits(g_BattleField);
  for (CPlayerCharacter* p : g_BattleField.players) delete p;
  g_BattleField.players.clear();
  g_BattleField.trapCount = 0;
  g_BattleField.livePlayerCount = 0;
  g_BattleField.liveEnemyCount = 0;
  RebuildOccupancyGrids(g_BattleField);
  ClearItems(g_ItemStore);
  g_ItemStore.selectedItem = 0;
  for (int32_t& c : g_ItemStore.tabCounts) c = 0;
  MapBounds = MapBoundsRecord{};
  g_BattleScene = BattleScene{};
  g_MapCursor = MapCursor{};
  g_BattleCamera = BattleCamera{};
  g_HelpCursor = HelpCursor{};
  InitPrepScene();
}

class BattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBattleGlobals();
    CreatePlayerParty();
  }
  void TearDown() override { ResetBattleGlobals(); }

  CPlayerCharacter& Player(int32_t id) { return *g_BattleField.players.at(id); }
};

// A placed-object record as the stage file gives it.
inline CObjectChip Chip(int32_t kind, int32_t x, int32_t y, int32_t item1 = 0, int32_t item2 = 0,
                        int32_t aiType = 0) {
  CObjectChip c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.itemId1 = item1;
  c.itemId2 = item2;
  c.aiType = aiType;
  return c;
}
