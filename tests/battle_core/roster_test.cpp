// The roster, the enemy classes, spawning enemies and the new-game reset.
#include <cstdio>
#include <string>
#include <typeinfo>

#include "battle_fixture.h"

namespace {

// A unit's table values as one line: level, HP, the seven stats, move.
std::string StatLine(const CBaseCharacter& u) {
  // The fields are printed in the order the stats strings in the tables below use, so one
  // comparison checks all eleven values.
  char buf[160];
  std::snprintf(buf, sizeof buf, "Lv%d HP%d/%d %d %d %d %d %d %d %d mv%d", u.level, u.hp, u.maxHp,
                u.STR, u.MAG, u.LUK, u.DEF, u.RES, u.SKL, u.SPD, u.move);
  return buf;
}

// All eight growth entries are printed in index order.
std::string GrowthLine(const CBaseCharacter& u) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d", u.growth[0], u.growth[1], u.growth[2],
                u.growth[3], u.growth[4], u.growth[5], u.growth[6], u.growth[7]);
  return buf;
}

// type is matched as a substring of typeid's name, because that name's format depends on the
// compiler. drawOrder sets the sprite and face offsets; for example, drawOrder 10 gives sheetV
// 620, faceU 0 and faceV 400.
struct RosterExpect {
  const char* type;
  const char* name;
  const char* className;
  const char* stats;
  const char* growth;
  int32_t drawOrder;  // position in the sheet and portrait order
};

// By character id.
const RosterExpect kRosterExpect[14] = {
    {"CPlayerGrits", "グリッツ", "レンジャー", "Lv1 HP20/20 4 1 3 4 1 9 7 mv6", "40 10 40 30 15 80 65 65", 0},
    {"CPlayerRia", "リア", "アーチャー", "Lv1 HP15/15 2 2 6 2 2 9 5 mv5", "30 20 60 25 30 60 65 50", 1},
    {"CPlayerLant", "ラント", "戦士", "Lv1 HP21/21 7 0 4 4 0 5 4 mv5", "60 5 30 40 10 50 55 70", 2},
    {"CPlayerSiger", "シガー", "シールドナイト", "Lv2 HP24/24 5 0 2 8 2 3 2 mv4", "40 5 30 70 20 30 25 80", 4},
    {"CPlayerEleano", "エレアノ", "占い師", "Lv1 HP13/13 0 8 5 0 4 6 2 mv5", "5 80 55 10 45 45 25 45", 7},
    {"CPlayerSyou", "ショウ", "見習いシーフ", "Lv1 HP15/15 3 1 5 1 1 6 6 mv5", "35 5 35 25 10 65 70 50", 10},
    {"CPlayerNiny", "ニニィ", "シスター", "Lv1 HP12/12 0 4 8 0 5 4 5 mv4", "5 55 60 15 70 45 30 35", 9},
    {"CPlayerKazaha", "風羽", "ナイトウイング", "Lv1 HP18/18 4 2 3 3 3 5 8 mv6", "35 15 30 25 25 60 80 55", 11},
    {"CPlayerEimy", "エイミィ", "", "Lv1 HP13/13 1 3 10 1 3 2 4 mv4", "10 10 75 20 20 20 65 40", 13},
    {"CPlayerDihalt", "ディハルト", "神官", "Lv1 HP20/20 2 5 1 2 7 4 3 mv4", "10 70 10 20 50 35 25 45", 8},
    {"CPlayerMimi", "ミミッテ", "戦士", "Lv1 HP19/19 5 0 5 2 1 4 5 mv5", "80 0 50 30 5 60 30 75", 3},
    {"CPlayerAlno", "アルノ", "マージ", "Lv1 HP14/14 1 6 3 2 2 5 3 mv5", "10 60 40 15 30 50 40 55", 6},
    {"CPlayerBell", "ベルティーナ", "シールドナイト", "Lv1 HP22/22 3 1 4 7 4 6 4 mv4", "45 10 25 65 30 45 35 70", 5},
    {"CPlayerRolen", "ローレンソン", "", "Lv1 HP22/22 5 4 4 5 5 3 5 mv6", "25 30 30 40 40 35 40 65", 12},
};

using Roster = BattleTest;

// The roster must hold exactly 14 players, where the id equals the position and indexes
// kRosterExpect. Only ids 0, 1 and 6 start in the party and deployed. Eimy starts at pixelX 180,
// id 0 at 0, and all others at 60.
TEST_F(Roster, EveryCharacterMatchesItsRow) {
  ASSERT_EQ(g_BattleField.players.size(), 14u);
  for (int32_t id = 0; id < 14; ++id) {
    const RosterExpect& e = kRosterExpect[id];
    SCOPED_TRACE(e.type);
    const CPlayerCharacter& p = Player(id);
    // find tolerates whatever mangling the compiler adds around the class name.
    EXPECT_NE(std::string(typeid(p).name()).find(e.type), std::string::npos);
    EXPECT_EQ(p.id, id);
    EXPECT_EQ(p.name, e.name);
    EXPECT_EQ(p.className, e.className);
    EXPECT_EQ(StatLine(p), e.stats);
    EXPECT_EQ(GrowthLine(p), e.growth);
    EXPECT_EQ(p.exp, 0);
    EXPECT_EQ(p.faction, 0);
    EXPECT_EQ(p.sheetU, 0);
    EXPECT_EQ(p.sheetV, 62 * e.drawOrder);
    EXPECT_EQ(p.faceU, 200 * (e.drawOrder % 5));
    EXPECT_EQ(p.faceV, 200 * (e.drawOrder / 5));
    EXPECT_FLOAT_EQ(p.pixelX, id == 0 ? 0.0f : (id == PLAYER_EIMY ? 180.0f : 60.0f));
    EXPECT_FLOAT_EQ(p.pixelY, 0.0f);
    const bool starting = id == 0 || id == 1 || id == 6;
    EXPECT_EQ(p.inParty, starting ? 1 : 0);
    EXPECT_EQ(p.deployed, starting ? 1 : 0);
  }
}

// Only the four characters checked with text have descriptions; the last two checks show that
// others are left empty.
TEST_F(Roster, DescriptionsOfTheFourWhoHaveThem) {
  EXPECT_EQ(Player(PLAYER_GRITS).description1, "罠が得意な青年。とても器用。");
  EXPECT_EQ(Player(PLAYER_GRITS).description2, "器用さを活かして罠で戦う狩人");
  EXPECT_EQ(Player(PLAYER_RIA).description2, "弓が得意なクラス。離れたところから攻撃できる");
  EXPECT_EQ(Player(PLAYER_LANT).description2, "剣を使って戦う前衛職。フルスイング！");
  EXPECT_EQ(Player(PLAYER_NINY).description1, "孤児院の見習いシスター。とてもやさしい。");
  EXPECT_EQ(Player(PLAYER_SIGER).description1, "");
  EXPECT_EQ(Player(PLAYER_ROLEN).description2, "");
}

// Every field is first filled with junk. InitPartyStats then restores table stats only for ids 0,
// 1, 2, 6 and 10, while the others keep level 9, STR 30 and HP 40. Every character gets its
// inventory, death, action and status state cleared. Deployment is set to exactly ids 0, 1 and 6,
// so ids 2 and 10 are reset without being deployed.
TEST_F(Roster, InitPartyStatsResetsTheStartingFiveAndDeploysExactlyThree) {
  for (CPlayerCharacter* p : g_BattleField.players) {
    p->level = 9;
    p->maxHp = p->hp = 40;
    p->STR = 30;
    p->move = 9;
    p->exp = 55;
    p->inventory[2] = 7;
    p->dead = 1;
    p->acted = kActedDone;
    p->status = kStatusPitfall;
    p->spareStatus = 3;
    p->growth[0] = 99;
    p->deployed = 1;  // as a loaded slot could have them
    p->inParty = 1;
  }
  InitPartyStats();
  for (int32_t id = 0; id < 14; ++id) {
    SCOPED_TRACE(id);
    const CPlayerCharacter& p = Player(id);
    const bool reset = id == 0 || id == 1 || id == 2 || id == 6 || id == 10;
    if (reset) {
      EXPECT_EQ(StatLine(p), kRosterExpect[id].stats);
      EXPECT_EQ(p.exp, 0);
    } else {
      EXPECT_EQ(p.level, 9);
      EXPECT_EQ(p.STR, 30);
      EXPECT_EQ(p.hp, 40);
    }
    EXPECT_EQ(p.growth[0], 99);  // growths are never reset
    for (int32_t v : p.inventory) EXPECT_EQ(v, 0);
    EXPECT_EQ(p.dead, 0);
    EXPECT_EQ(p.acted, kActedReady);
    EXPECT_EQ(p.status, kStatusFree);
    EXPECT_EQ(p.spareStatus, 0);
    const bool starting = id == 0 || id == 1 || id == 6;
    EXPECT_EQ(p.deployed, starting ? 1 : 0);
    EXPECT_EQ(p.inParty, starting ? 1 : 0);
  }
}

// stats is nullptr for a variant class; a variant keeps the base constructor's numbers, given in
// kVariantStats.
struct EnemyExpect {
  int32_t type;
  const char* cls;
  const char* className;  // first classes only
  const char* stats;      // first classes only; variants keep the defaults
  int32_t faceU, faceV;
};

const char* const kVariantStats = "Lv1 HP10/10 1 1 1 1 0 1 1 mv3";

// Within each family, a variant's faceU steps by 200 from its first class. The Speed variants and
// the whole Power family stay at face (0, 0).
const EnemyExpect kEnemyExpect[] = {
    {1, "CEnemy_Narazumono_Sword", "剣士", "Lv1 HP16/16 4 0 3 3 1 4 5 mv5", 0, 0},
    {2, "CEnemy_Narazumono_Sword2", "", nullptr, 200, 0},
    {3, "CEnemy_Narazumono_Sword3", "", nullptr, 400, 0},
    {4, "CEnemy_Narazumono_Magic", "魔法使い", "Lv1 HP12/12 0 4 2 1 4 5 3 mv5", 0, 1000},
    {5, "CEnemy_Narazumono_Magic2", "", nullptr, 200, 1000},
    {6, "CEnemy_Narazumono_Magic3", "", nullptr, 400, 1000},
    {7, "CEnemy_Narazumono_Priest", "", "Lv1 HP14/14 0 4 7 1 7 3 4 mv4", 0, 200},
    {8, "CEnemy_Narazumono_Priest2", "", nullptr, 200, 200},
    {9, "CEnemy_Narazumono_Priest3", "", nullptr, 400, 200},
    {10, "CEnemy_Narazumono_Archer", "弓使い", "Lv1 HP15/15 3 0 3 3 1 5 4 mv5", 0, 400},
    {11, "CEnemy_Narazumono_Archer2", "", nullptr, 200, 400},
    {12, "CEnemy_Narazumono_Archer3", "", nullptr, 400, 400},
    {13, "CEnemy_Narazumono_Shief", "シーフ", "Lv1 HP14/14 2 0 1 2 1 7 7 mv6", 0, 600},
    {14, "CEnemy_Narazumono_Shief2", "", nullptr, 200, 600},
    {15, "CEnemy_Narazumono_Shief3", "", nullptr, 400, 600},
    {16, "CEnemy_Narazumono_Armor", "", "Lv1 HP17/17 3 0 1 7 1 2 1 mv4", 0, 800},
    {17, "CEnemy_Narazumono_Armor2", "", nullptr, 200, 800},
    {18, "CEnemy_Narazumono_Armor3", "", nullptr, 400, 800},
    {20, "CEnemy_Tukaima_Magic", "", "Lv1 HP11/11 0 6 3 1 4 3 4 mv5", 0, 0},
    {21, "CEnemy_Tukaima_Magic1", "", nullptr, 200, 0},
    {22, "CEnemy_Tukaima_Magic2", "", nullptr, 400, 0},
    {23, "CEnemy_Tukaima_Armor", "", "Lv1 HP17/17 4 0 2 8 3 2 1 mv4", 0, 200},
    {24, "CEnemy_Tukaima_Armor1", "", nullptr, 200, 200},
    {25, "CEnemy_Tukaima_Armor2", "", nullptr, 400, 200},
    {26, "CEnemy_Tukaima_Speed", "", "Lv1 HP15/15 4 1 3 3 2 5 7 mv6", 0, 400},
    {27, "CEnemy_Tukaima_Speed1", "", nullptr, 0, 0},
    {28, "CEnemy_Tukaima_Speed2", "", nullptr, 0, 0},
    {29, "CEnemy_Tukaima_Power", "", "Lv1 HP21/21 8 0 2 2 2 4 3 mv5", 0, 0},
    {30, "CEnemy_Tukaima_Power1", "", nullptr, 0, 0},
    {31, "CEnemy_Tukaima_Power2", "", nullptr, 0, 0},
};

// Types 1 to 18 are faction 1, and types 20 to 31 are faction 2 with a different name. Their sheet
// rows step by 62 and 63: type 10 gives sheetV 558, and type 26 gives 378. Types 0, 19 and 32
// create nothing.
TEST(EnemyClasses, EveryTypeMatchesItsRow) {
  for (const EnemyExpect& e : kEnemyExpect) {
    SCOPED_TRACE(e.cls);
    // unique_ptr takes ownership of the created enemy so each row's object is freed.
    std::unique_ptr<CEnemyCharacter> enemy(CreateEnemyOfType(e.type));
    ASSERT_NE(enemy, nullptr);
    EXPECT_NE(std::string(typeid(*enemy).name()).find(e.cls), std::string::npos);
    const bool narazumono = e.type <= 18;
    EXPECT_EQ(enemy->id, e.type);
    EXPECT_EQ(enemy->faction, narazumono ? 1 : 2);
    EXPECT_EQ(enemy->name, narazumono ? "ならずもの" : "使い魔");
    EXPECT_EQ(enemy->className, e.className);
    EXPECT_EQ(StatLine(*enemy), e.stats != nullptr ? e.stats : kVariantStats);
    EXPECT_EQ(GrowthLine(*enemy), "5 5 5 5 5 5 5 5");
    EXPECT_EQ(enemy->rangeMin, 1);
    EXPECT_EQ(enemy->rangeMax, 1);
    EXPECT_EQ(enemy->animPeriod, 11);
    EXPECT_EQ(enemy->sheetU, 0);
    EXPECT_EQ(enemy->sheetV, narazumono ? 62 * (e.type - 1) : 63 * (e.type - 20));
    EXPECT_EQ(enemy->faceU, e.faceU);
    EXPECT_EQ(enemy->faceV, e.faceV);
    // First classes are checked for their text in the next test; the priest (type 7) is the one
    // first class whose descriptions are empty.
    if (e.stats == nullptr) {
      EXPECT_EQ(enemy->description1, "");
      EXPECT_EQ(enemy->description2, "");
    }
  }
  EXPECT_EQ(CreateEnemyOfType(19), nullptr);
  EXPECT_EQ(CreateEnemyOfType(0), nullptr);
  EXPECT_EQ(CreateEnemyOfType(32), nullptr);
}

TEST(EnemyClasses, DescriptionsOfTheFourFirstClasses) {
  const struct {
    int32_t type;
    const char* d1;
    const char* d2;
  } cases[] = {
      {1, "簡単にいえば悪い人。剣を使う。", "剣を使う。ダメージはそこまででもないが、速さが高いので注意。"},
      {4, "簡単にいえば悪い人。魔法が使える。", "魔法を使う。万能な射程に注意。魔防が大事。"},
      {10, "簡単にいえば悪い人。弓を使って遠距離攻撃をする。",
       "弓を使って遠距離から攻撃できる。ただ、近くの相手には何もできない"},
      {13, "簡単にいえば悪い人。宝箱などを開けてしまう。",
       "素早い動きと移動範囲で戦場を荒らす盗賊。戦いは苦手。"},
      {7, "", ""},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CEnemyCharacter> enemy(CreateEnemyOfType(c.type));
    EXPECT_EQ(enemy->description1, c.d1) << c.type;
    EXPECT_EQ(enemy->description2, c.d2) << c.type;
  }
}

using Spawning = BattleTest;

// Of these records, types 19, 45, 0 and 32 have no class, so only types 1 and 20 spawn. placed
// advances only on success, so each spawned enemy's listIndex equals its position in
// g_BattleField.enemies. The fourth record's last argument becomes the enemy's aiType.
TEST_F(Spawning, KindsWithoutAClassSpawnNothingAndListIndexFollowsPosition) {
  AddEnemyItem(g_ItemStore, 0);
  const CObjectChip records[] = {Chip(1, 2, 3), Chip(19, 4, 4), Chip(45, 5, 5), Chip(20, 6, 7, 0, 0, 1),
                                 Chip(0, 1, 1), Chip(32, 1, 1)};
  int32_t placed = 0;
  for (const CObjectChip& r : records) {
    if (SpawnEnemyFromChip(r, g_BattleField, placed) != nullptr) ++placed;
  }
  ASSERT_EQ(g_BattleField.enemies.size(), 2u);
  for (size_t i = 0; i < g_BattleField.enemies.size(); ++i) {
    EXPECT_EQ(g_BattleField.enemies[i]->listIndex, static_cast<int32_t>(i));
  }
  const CEnemyCharacter& second = *g_BattleField.enemies[1];
  EXPECT_EQ(second.id, 20);
  EXPECT_EQ(second.aiType, 1);
  EXPECT_EQ(second.cellX, 6);
  EXPECT_EQ(second.cellY, 7);
  EXPECT_FLOAT_EQ(second.pixelX, 540.0f);
  EXPECT_FLOAT_EQ(second.pixelY, 600.0f);
  // No weapon: empty inventory, equipped 0, so the list's first weapon counts.
  for (int32_t v : second.inventory) EXPECT_EQ(v, 0);
  // An enemy without a weapon gets an empty inventory and equipped 0.
  EXPECT_EQ(second.equipped, 0);
}

// A record's two item numbers are enemy item requests. In a record, 0 means no item, even though
// request 0 is a valid request for AddEnemyItem. Unknown and negative numbers are skipped, and the
// next known item moves up into slot 0. Each known item is appended as a new enemy item, so slots
// hold indices from n upward.
TEST_F(Spawning, WeaponsGoIntoTheFirstSlotsAndUnknownIdsGiveNone) {
  const struct {
    const char* what;
    int32_t item1, item2;
    int32_t added;       // enemy items appended
    int32_t slots[2];    // relative to the count before (-1: empty)
  } cases[] = {
      {"ids 5 and 10", 5, 10, 2, {0, 1}},
      {"second only", 0, 30, 1, {0, -1}},
      {"unknown first", 7, 35, 1, {0, -1}},
      {"both unknown", 3, 99, 0, {-1, -1}},
      {"negative ids", -1, -5, 0, {-1, -1}},
  };
  AddEnemyItem(g_ItemStore, 0);  // an earlier weapon that must not be shared
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t n = g_ItemStore.enemyCount;
    const CEnemyCharacter* enemy = SpawnEnemyFromChip(
        Chip(1, 1, 1, c.item1, c.item2), g_BattleField, static_cast<int32_t>(g_BattleField.enemies.size()));
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(g_ItemStore.enemyCount, n + c.added);
    // The relative slots are turned into absolute indices, with -1 becoming 0, an empty slot.
    const int32_t expected[5] = {c.slots[0] < 0 ? 0 : n + c.slots[0], c.slots[1] < 0 ? 0 : n + c.slots[1], 0, 0, 0};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(enemy->inventory[s], expected[s]) << s;
    // equipped always follows the first slot: the first weapon's index, or 0 when there is none.
    EXPECT_EQ(enemy->equipped, expected[0]);
  }
}

// Cells run from 0 to 99 on both axes. Any coordinate below 0 or above 99 drops the record, so
// only (99, 99) spawns.
TEST_F(Spawning, RecordsOutsideTheGridSpawnNothing) {
  const CObjectChip records[] = {Chip(1, -1, 0), Chip(1, 0, -1), Chip(1, 100, 0), Chip(1, 0, 150),
                                 Chip(1, 99, 99)};
  for (const CObjectChip& r : records) SpawnEnemyFromChip(r, g_BattleField, 0);
  ASSERT_EQ(g_BattleField.enemies.size(), 1u);
  EXPECT_EQ(g_BattleField.enemies[0]->cellX, 99);
}

}  // namespace
