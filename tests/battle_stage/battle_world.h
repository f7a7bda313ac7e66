// A small battle world for the stage, trap and command tests: the fourteen
// characters, all off the map and undeployed, an empty stage, an empty item
// store and the battle records at their start values.
#pragma once

#include <gtest/gtest.h>

#include "battle/combat/combat_exchange.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "input/input.h"

class BattleWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    CreatePlayerParty();
    FreeStageUnits(g_BattleField);
    ClearItems(g_ItemStore);
    AddPartyItem(g_ItemStore, 1);  // index 0: the placeholder no unit carries
    AddEnemyItem(g_ItemStore, 0);
    for (CPlayerCharacter* p : g_BattleField.players) {
      p->deployed = 0;
      p->dead = 0;
      p->acted = kActedReady;
      p->status = kStatusFree;
      p->hp = p->maxHp;
      for (int32_t& slot : p->inventory) slot = 0;
      p->equipped = 0;
      p->rangeMin = p->rangeMax = 1;
      p->weaponKind = 0;
      for (int32_t& e : p->commandTable) e = 0;
      p->targetCursor = 0;
      Place(p, 90 + p->id / 10, 90 + p->id % 10);
    }
    g_BattleField.trapCount = 0;
    g_BattleField.enemyTurn = EnemyTurnState();
    g_BattleScene = BattleScene();
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    g_MapCursor = MapCursor();
    g_BattleCamera = BattleCamera();
    g_CombatExchange = CombatExchange();
    InputMasks = InputMaskWords();
    MapBounds = MapBoundsRecord();
  }
  void TearDown() override { FreeStageUnits(g_BattleField); }

  static void Place(CBaseCharacter* unit, int32_t x, int32_t y) { SetGridPosition(unit, x, y); }

  // A deployed character at (x, y).
  static CPlayerCharacter* Deploy(int32_t id, int32_t x, int32_t y) {
    CPlayerCharacter* p = g_BattleField.players[id];
    p->deployed = 1;
    Place(p, x, y);
    return p;
  }

  // Gives a character a new party item of the table id; the first item
  // given is equipped and sets the weapon's range and kind.
  static void Give(CPlayerCharacter* p, int32_t itemId) {
    const int32_t index = AddPartyItem(g_ItemStore, itemId);
    ASSERT_GT(index, 0) << "item id " << itemId;
    p->AddItem(index);
    p->UpdateBattleStats();
  }

  // A sword enemy (type 1) at (x, y), appended like stage set-up does.
  static CEnemyCharacter* AddEnemy(int32_t x, int32_t y) {
    CObjectChip chip;
    chip.kind = 1;
    chip.x = x;
    chip.y = y;
    return SpawnEnemyFromChip(chip, g_BattleField,
                              static_cast<int32_t>(g_BattleField.enemies.size()));
  }

  static void Rebuild() { RebuildOccupancyGrids(g_BattleField); }
};

// Item table ids used by the tests.
constexpr int32_t kIronSword = 10;     // kind 1, range 1
constexpr int32_t kHealStaff = 30;     // kind 10, support
constexpr int32_t kWhiteRibbon = 60;   // kind 12, support
constexpr int32_t kBearTrapItem = 100; // kind 13
