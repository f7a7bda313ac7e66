// Enemy characters: the enemy table, the thirty enemy classes and the
// spawning of an enemy from a stage record.
#include "battle/units/enemy_character.h"

#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"

namespace {

// Each description macro expands to two string literals that fill description1 and then
// description2 of a row.
#define Q_DESC_SWORD "簡単にいえば悪い人。剣を使う。", "剣を使う。ダメージはそこまででもないが、速さが高いので注意。"
#define Q_DESC_MAGIC "簡単にいえば悪い人。魔法が使える。", "魔法を使う。万能な射程に注意。魔防が大事。"
#define Q_DESC_ARCHER                                   \
  "簡単にいえば悪い人。弓を使って遠距離攻撃をする。", \
      "弓を使って遠距離から攻撃できる。ただ、近くの相手には何もできない"
#define Q_DESC_SHIEF                                \
  "簡単にいえば悪い人。宝箱などを開けてしまう。", \
      "素早い動きと移動範囲で戦場を荒らす盗賊。戦いは苦手。"
// Fills classText, hp, the seven stats and move of a variant row; ApplyEnemyRow returns before it
// reads them, so these zeros reach no unit.
#define Q_NO_STATS "", 0, {0, 0, 0, 0, 0, 0, 0}, 0
// Rows with Q_NO_DESC give the unit two empty descriptions, which the status screen's help line
// then shows as empty text.
#define Q_NO_DESC "", ""

// Types 1-18 are the ならずもの family, 20-31 the 使い魔 family.
const EnemyTypeRow kEnemyTypes[] = {
    {1, "CEnemy_Narazumono_Sword", true, "剣士", 16, {4, 0, 3, 3, 1, 4, 5}, 5, 0, 0, 0, Q_DESC_SWORD},
    {2, "CEnemy_Narazumono_Sword2", false, Q_NO_STATS, 62, 200, 0, Q_NO_DESC},
    {3, "CEnemy_Narazumono_Sword3", false, Q_NO_STATS, 124, 400, 0, Q_NO_DESC},
    {4, "CEnemy_Narazumono_Magic", true, "魔法使い", 12, {0, 4, 2, 1, 4, 5, 3}, 5, 186, 0, 1000,
     Q_DESC_MAGIC},
    {5, "CEnemy_Narazumono_Magic2", false, Q_NO_STATS, 248, 200, 1000, Q_NO_DESC},
    {6, "CEnemy_Narazumono_Magic3", false, Q_NO_STATS, 310, 400, 1000, Q_NO_DESC},
    {7, "CEnemy_Narazumono_Priest", true, "", 14, {0, 4, 7, 1, 7, 3, 4}, 4, 372, 0, 200, Q_NO_DESC},
    {8, "CEnemy_Narazumono_Priest2", false, Q_NO_STATS, 434, 200, 200, Q_NO_DESC},
    {9, "CEnemy_Narazumono_Priest3", false, Q_NO_STATS, 496, 400, 200, Q_NO_DESC},
    {10, "CEnemy_Narazumono_Archer", true, "弓使い", 15, {3, 0, 3, 3, 1, 5, 4}, 5, 558, 0, 400,
     Q_DESC_ARCHER},
    {11, "CEnemy_Narazumono_Archer2", false, Q_NO_STATS, 620, 200, 400, Q_NO_DESC},
    {12, "CEnemy_Narazumono_Archer3", false, Q_NO_STATS, 682, 400, 400, Q_NO_DESC},
    {13, "CEnemy_Narazumono_Shief", true, "シーフ", 14, {2, 0, 1, 2, 1, 7, 7}, 6, 744, 0, 600,
     Q_DESC_SHIEF},
    {14, "CEnemy_Narazumono_Shief2", false, Q_NO_STATS, 806, 200, 600, Q_NO_DESC},
    {15, "CEnemy_Narazumono_Shief3", false, Q_NO_STATS, 868, 400, 600, Q_NO_DESC},
    {16, "CEnemy_Narazumono_Armor", true, "", 17, {3, 0, 1, 7, 1, 2, 1}, 4, 930, 0, 800, Q_NO_DESC},
    {17, "CEnemy_Narazumono_Armor2", false, Q_NO_STATS, 992, 200, 800, Q_NO_DESC},
    {18, "CEnemy_Narazumono_Armor3", false, Q_NO_STATS, 1054, 400, 800, Q_NO_DESC},
    {20, "CEnemy_Tukaima_Magic", true, "", 11, {0, 6, 3, 1, 4, 3, 4}, 5, 0, 0, 0, Q_NO_DESC},
    {21, "CEnemy_Tukaima_Magic1", false, Q_NO_STATS, 63, 200, 0, Q_NO_DESC},
    {22, "CEnemy_Tukaima_Magic2", false, Q_NO_STATS, 126, 400, 0, Q_NO_DESC},
    {23, "CEnemy_Tukaima_Armor", true, "", 17, {4, 0, 2, 8, 3, 2, 1}, 4, 189, 0, 200, Q_NO_DESC},
    {24, "CEnemy_Tukaima_Armor1", false, Q_NO_STATS, 252, 200, 200, Q_NO_DESC},
    {25, "CEnemy_Tukaima_Armor2", false, Q_NO_STATS, 315, 400, 200, Q_NO_DESC},
    {26, "CEnemy_Tukaima_Speed", true, "", 15, {4, 1, 3, 3, 2, 5, 7}, 6, 378, 0, 400, Q_NO_DESC},
    {27, "CEnemy_Tukaima_Speed1", false, Q_NO_STATS, 441, 0, 0, Q_NO_DESC},
    {28, "CEnemy_Tukaima_Speed2", false, Q_NO_STATS, 504, 0, 0, Q_NO_DESC},
    {29, "CEnemy_Tukaima_Power", true, "", 21, {8, 0, 2, 2, 2, 4, 3}, 5, 567, 0, 0, Q_NO_DESC},
    {30, "CEnemy_Tukaima_Power1", false, Q_NO_STATS, 630, 0, 0, Q_NO_DESC},
    {31, "CEnemy_Tukaima_Power2", false, Q_NO_STATS, 693, 0, 0, Q_NO_DESC},
};

// A type with no row leaves every base default untouched, faction 0 included.
void ApplyEnemyRow(CEnemyCharacter& unit, int32_t type) {
  const EnemyTypeRow* row = FindEnemyTypeRow(type);
  if (row == nullptr) return;
  // Types up to 18 are faction 1 and the rest faction 2; type 26, for example, gets faction 2 and
  // the family name of that faction.
  const bool narazumono = type <= 18;
  unit.faction = narazumono ? 1 : 2;
  unit.animPeriod = 11;
  unit.id = type;
  unit.name = narazumono ? "ならずもの" : "使い魔";
  unit.sheetU = 0;
  unit.sheetV = row->sheetV;
  unit.faceU = row->faceU;
  unit.faceV = row->faceV;
  // Variant rows stop here with the base defaults: type 2 spawns with 10 HP, level 1, STR 1 and
  // move 3, where type 1 has 16 HP and move 5.
  if (!row->first) return;
  unit.className = row->classText;
  unit.description1 = row->description1;
  unit.description2 = row->description2;
  unit.level = 1;
  unit.exp = 0;
  // Both are set from the row, so the unit starts at full HP.
  unit.maxHp = row->hp;
  unit.hp = row->hp;
  unit.STR = row->stats[STAT_STR];
  unit.MAG = row->stats[STAT_MAG];
  unit.LUK = row->stats[STAT_LUK];
  unit.DEF = row->stats[STAT_DEF];
  unit.RES = row->stats[STAT_RES];
  unit.SKL = row->stats[STAT_SKL];
  unit.SPD = row->stats[STAT_SPD];
  unit.move = row->move;
}

}  // namespace

// Linear scan of the table; each type id appears in one row only, so the first match is the only
// one.
const EnemyTypeRow* FindEnemyTypeRow(int32_t type) {
  for (const EnemyTypeRow& row : kEnemyTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// The base constructor has already run, so the row overwrites the defaults and the grids are
// filled before ApplyEnemyRow touches the unit.
#define Q_ENEMY_CTOR(cls, type) \
  cls::cls() { ApplyEnemyRow(*this, type); }
Q_ENEMY_CTOR(CEnemy_Narazumono_Sword, 1)
Q_ENEMY_CTOR(CEnemy_Narazumono_Sword2, 2)
Q_ENEMY_CTOR(CEnemy_Narazumono_Sword3, 3)
Q_ENEMY_CTOR(CEnemy_Narazumono_Magic, 4)
Q_ENEMY_CTOR(CEnemy_Narazumono_Magic2, 5)
Q_ENEMY_CTOR(CEnemy_Narazumono_Magic3, 6)
Q_ENEMY_CTOR(CEnemy_Narazumono_Priest, 7)
Q_ENEMY_CTOR(CEnemy_Narazumono_Priest2, 8)
Q_ENEMY_CTOR(CEnemy_Narazumono_Priest3, 9)
Q_ENEMY_CTOR(CEnemy_Narazumono_Archer, 10)
Q_ENEMY_CTOR(CEnemy_Narazumono_Archer2, 11)
Q_ENEMY_CTOR(CEnemy_Narazumono_Archer3, 12)
Q_ENEMY_CTOR(CEnemy_Narazumono_Shief, 13)
Q_ENEMY_CTOR(CEnemy_Narazumono_Shief2, 14)
Q_ENEMY_CTOR(CEnemy_Narazumono_Shief3, 15)
Q_ENEMY_CTOR(CEnemy_Narazumono_Armor, 16)
Q_ENEMY_CTOR(CEnemy_Narazumono_Armor2, 17)
Q_ENEMY_CTOR(CEnemy_Narazumono_Armor3, 18)
Q_ENEMY_CTOR(CEnemy_Tukaima_Magic, 20)
Q_ENEMY_CTOR(CEnemy_Tukaima_Magic1, 21)
Q_ENEMY_CTOR(CEnemy_Tukaima_Magic2, 22)
Q_ENEMY_CTOR(CEnemy_Tukaima_Armor, 23)
Q_ENEMY_CTOR(CEnemy_Tukaima_Armor1, 24)
Q_ENEMY_CTOR(CEnemy_Tukaima_Armor2, 25)
Q_ENEMY_CTOR(CEnemy_Tukaima_Speed, 26)
Q_ENEMY_CTOR(CEnemy_Tukaima_Speed1, 27)
Q_ENEMY_CTOR(CEnemy_Tukaima_Speed2, 28)
Q_ENEMY_CTOR(CEnemy_Tukaima_Power, 29)
Q_ENEMY_CTOR(CEnemy_Tukaima_Power1, 30)
Q_ENEMY_CTOR(CEnemy_Tukaima_Power2, 31)
#undef Q_ENEMY_CTOR

CEnemyCharacter* CreateEnemyOfType(int32_t type) {
  // The cases list the same ids as kEnemyTypes; an id missing from either gives null here or, for
  // a row without a case, is never constructed.
  switch (type) {
    case 1: return new CEnemy_Narazumono_Sword();
    case 2: return new CEnemy_Narazumono_Sword2();
    case 3: return new CEnemy_Narazumono_Sword3();
    case 4: return new CEnemy_Narazumono_Magic();
    case 5: return new CEnemy_Narazumono_Magic2();
    case 6: return new CEnemy_Narazumono_Magic3();
    case 7: return new CEnemy_Narazumono_Priest();
    case 8: return new CEnemy_Narazumono_Priest2();
    case 9: return new CEnemy_Narazumono_Priest3();
    case 10: return new CEnemy_Narazumono_Archer();
    case 11: return new CEnemy_Narazumono_Archer2();
    case 12: return new CEnemy_Narazumono_Archer3();
    case 13: return new CEnemy_Narazumono_Shief();
    case 14: return new CEnemy_Narazumono_Shief2();
    case 15: return new CEnemy_Narazumono_Shief3();
    case 16: return new CEnemy_Narazumono_Armor();
    case 17: return new CEnemy_Narazumono_Armor2();
    case 18: return new CEnemy_Narazumono_Armor3();
    case 20: return new CEnemy_Tukaima_Magic();
    case 21: return new CEnemy_Tukaima_Magic1();
    case 22: return new CEnemy_Tukaima_Magic2();
    case 23: return new CEnemy_Tukaima_Armor();
    case 24: return new CEnemy_Tukaima_Armor1();
    case 25: return new CEnemy_Tukaima_Armor2();
    case 26: return new CEnemy_Tukaima_Speed();
    case 27: return new CEnemy_Tukaima_Speed1();
    case 28: return new CEnemy_Tukaima_Speed2();
    case 29: return new CEnemy_Tukaima_Power();
    case 30: return new CEnemy_Tukaima_Power1();
    case 31: return new CEnemy_Tukaima_Power2();
    default: return nullptr;
  }
}

CEnemyCharacter* SpawnEnemyFromChip(const CObjectChip& record, BattleField& field,
                                    int32_t index) {
  // The cell is checked before anything is allocated, so a record outside the grid creates no
  // object.
  if (!IsGridCell(record.x, record.y)) return nullptr;
  CEnemyCharacter* enemy = CreateEnemyOfType(record.kind);
  if (enemy == nullptr) return nullptr;
  SetGridPosition(enemy, record.x, record.y);
  // listIndex is the enemy's position in the list, which the caller's index
  // names; the position itself is used so the two can never differ.
  (void)index;
  // The size before push_back is the slot the enemy will occupy: with two enemies already listed
  // the new one gets 2.
  enemy->listIndex = static_cast<int32_t>(field.enemies.size());
  enemy->aiType = record.aiType;
  // Up to two items per record; an id below 1 means no item, and a negative result from
  // AddEnemyItem skips that one. The first item added ends up in slot 0 and becomes equipped
  // through CompactInventory.
  for (const int32_t itemId : {record.itemId1, record.itemId2}) {
    if (itemId < 1) continue;
    const int32_t weapon = AddEnemyItem(itemId);
    if (weapon >= 0) enemy->AddItem(weapon);
  }
  // The enemy is listed even when it got no item; attack, hit and the other battle values stay at
  // their defaults until UpdateBattleStats runs.
  field.enemies.push_back(enemy);
  return enemy;
}
