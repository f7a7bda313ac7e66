// A small battle world for the combat and AI tests: the fourteen characters
// off the map and undeployed, an empty stage, the item store with its
// placeholders, the battle records at their start values and the sound
// effects as fake handles, so what plays can be read from the recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/sound_table.h"
#include "battle/ai/enemy_turn.h"
#include "battle/combat/combat_exchange.h"
#include "battle/combat/combat_rules.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "input/input.h"
#include "kit/luna.h"
#include "kit/recorder.h"

// Sounds are handles 1000 + table index while the tests run.
constexpr int32_t kFakeSoundBase = 1000;

class CombatWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    CreatePlayerParty();
    FreeStageUnits(g_BattleField);
    ClearItems(g_ItemStore);
    AddPartyItem(g_ItemStore, 1);  // index 0: the placeholder no unit carries
    AddEnemyItem(g_ItemStore, 0);  // index 0: what an enemy without a weapon uses
    for (CPlayerCharacter* p : g_BattleField.players) {
      p->deployed = 0;
      p->dead = 0;
      p->acted = kActedReady;
      p->status = kStatusFree;
      for (int32_t& slot : p->inventory) slot = 0;
      p->equipped = 0;
      p->trapSlot = -1;
      p->targetCursor = 0;
      SetGridPosition(p, 90 + p->id / 10, 90 + p->id % 10);
    }
    MapBounds.maxX = 39;
    MapBounds.maxY = 39;
    g_BattleField.trapCount = 0;
    g_BattleField.enemyTurn = EnemyTurnState();
    g_BattleScene = BattleScene();
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    g_MapCursor = MapCursor();
    g_BattleCamera = BattleCamera();
    g_CombatExchange = CombatExchange();
    InputMasks = InputMaskWords();
    for (int32_t i = 0; i < kSoundEffectCount; ++i) SoundEffectTable[i] = kFakeSoundBase + i;
  }
  void TearDown() override {
    if (kit::IsRecording()) kit::StopRecording();
    for (int32_t i = 0; i < kSoundEffectCount; ++i) SoundEffectTable[i] = -1;
    FreeStageUnits(g_BattleField);
    g_BattleField.enemyTurn = EnemyTurnState();
    MapBounds = MapBoundsRecord();
  }

  // A deployed character at (x, y) with fixed stats:
  // STR 6, MAG 4, LUK 5, DEF 3, RES 2, SKL 4, SPD 5, level 5, 20 of 20 HP.
  static CPlayerCharacter* Deploy(int32_t id, int32_t x, int32_t y) {
    CPlayerCharacter* p = g_BattleField.players[id];
    p->deployed = 1;
    p->STR = 6;
    p->MAG = 4;
    p->LUK = 5;
    p->DEF = 3;
    p->RES = 2;
    p->SKL = 4;
    p->SPD = 5;
    p->level = 5;
    p->exp = 0;
    p->maxHp = 20;
    p->hp = 20;
    SetGridPosition(p, x, y);
    p->UpdateBattleStats();
    return p;
  }

  // Gives a character a new party item of that table id; the first item
  // given is equipped.
  static void Give(CPlayerCharacter* p, int32_t itemId) {
    const int32_t index = AddPartyItem(g_ItemStore, itemId);
    ASSERT_GT(index, 0) << "item id " << itemId;
    p->AddItem(index);
    p->UpdateBattleStats();
  }

  // A sword enemy (type 1) at (x, y) holding the enemy item of that request
  // id, with fixed stats: STR 5, MAG 7, LUK 2, DEF 4, RES 1, SKL 3, SPD 2,
  // level 5, 20 of 20 HP; AI type as given.
  static CEnemyCharacter* AddEnemy(int32_t x, int32_t y, int32_t itemRequestId = 1,
                                   int32_t aiType = 0) {
    CObjectChip chip;
    chip.kind = 1;
    chip.x = x;
    chip.y = y;
    chip.itemId1 = itemRequestId;
    chip.aiType = aiType;
    CEnemyCharacter* e = SpawnEnemyFromChip(chip, g_BattleField,
                                            static_cast<int32_t>(g_BattleField.enemies.size()));
    if (e == nullptr) return nullptr;
    e->STR = 5;
    e->MAG = 7;
    e->LUK = 2;
    e->DEF = 4;
    e->RES = 1;
    e->SKL = 3;
    e->SPD = 2;
    e->level = 5;
    e->maxHp = 20;
    e->hp = 20;
    e->UpdateBattleStats();
    return e;
  }

  static void Rebuild() { RebuildOccupancyGrids(g_BattleField); }

  // The next n rolls of LunaRand::GetInt(0, 100) after seeding; the
  // generator is seeded again so the code under test draws the same ones.
  static std::vector<int32_t> PeekRolls(uint32_t seed, int32_t n) {
    LunaRand::Seed(seed);
    std::vector<int32_t> rolls;
    for (int32_t i = 0; i < n; ++i) rolls.push_back(LunaRand::GetInt(0, 100));
    LunaRand::Seed(seed);
    return rolls;
  }

  // A seed whose first n rolls all lie in 2..98, so a chance can be set
  // one below, at or one above any of them.
  static uint32_t SeedWithMiddleRolls(int32_t n) {
    for (uint32_t seed = 1;; ++seed) {
      bool ok = true;
      for (int32_t r : PeekRolls(seed, n)) ok = ok && r >= 2 && r <= 98;
      if (ok) return seed;
    }
  }

  // The sound-table indices of the sounds played in a recording.
  static std::vector<int32_t> SoundsOf(const std::vector<kit::RecordedCall>& calls) {
    std::vector<int32_t> sounds;
    for (const kit::RecordedCall& c : calls) {
      if (c.op == "LunaSound::Play") sounds.push_back(c.sound - kFakeSoundBase);
    }
    return sounds;
  }
};

// Item table ids used by the tests.
constexpr int32_t kDagger = 1;       // kind 0
constexpr int32_t kBow = 5;          // kind 6, range 2
constexpr int32_t kIronSword = 10;   // kind 1
constexpr int32_t kHammer = 15;      // kind 2
constexpr int32_t kSlingshot = 25;   // kind 7, range 1-2
constexpr int32_t kHealStaff = 30;   // kind 10
constexpr int32_t kFireBall = 40;    // kind 8
constexpr int32_t kAirSlash = 45;    // kind 9
constexpr int32_t kSpear = 55;       // kind 5
constexpr int32_t kWhiteRibbon = 60; // kind 12
constexpr int32_t kBearTrapItem = 100;
// Enemy item request ids.
constexpr int32_t kEnemyBlade = 1;   // kind 15
constexpr int32_t kEnemyWand = 10;   // kind 20, range 1-2
constexpr int32_t kEnemyBow = 30;    // kind 23, range 2
constexpr int32_t kEnemyMagic = 35;  // kind 16, range 1-2
constexpr int32_t kEnemyStaff = 50;  // kind 10
