// Enemy units: CEnemyCharacter adds the AI type and the enemies' map drawing;
// each enemy type (a stage object kind) is a subclass that only sets its own
// values (one row of the enemy table).
#pragma once

#include <cstdint>

#include "battle/units/base_character.h"

class CObjectChip;
struct BattleField;

class CEnemyCharacter : public CBaseCharacter {
 public:
  void DrawOnMap() override;

  int32_t aiType = 0;  // 0 or 1
};

// One enemy type. The first class of each group of three sets level, HP,
// stats and move; the variants keep the base defaults.
struct EnemyTypeRow {
  int32_t type;
  const char* className;  // C++ class name, for tools
  bool first;
  const char* classText;
  int32_t hp;
  int32_t stats[7];  // STR MAG LUK DEF RES SKL SPD
  int32_t move;
  int32_t sheetV;
  int32_t faceU;
  int32_t faceV;
  const char* description1;
  const char* description2;
};
// The row of a type id, or null for a kind without a class (19, 32 and up).
const EnemyTypeRow* FindEnemyTypeRow(int32_t type);
// A new enemy of that type (not placed), or null for a kind without a class.
CEnemyCharacter* CreateEnemyOfType(int32_t type);

#define Q_ENEMY_CLASS(cls)                       \
  class cls : public CEnemyCharacter {           \
   public:                                       \
    cls();                                       \
  };
Q_ENEMY_CLASS(CEnemy_Narazumono_Sword)
Q_ENEMY_CLASS(CEnemy_Narazumono_Sword2)
Q_ENEMY_CLASS(CEnemy_Narazumono_Sword3)
Q_ENEMY_CLASS(CEnemy_Narazumono_Magic)
Q_ENEMY_CLASS(CEnemy_Narazumono_Magic2)
Q_ENEMY_CLASS(CEnemy_Narazumono_Magic3)
Q_ENEMY_CLASS(CEnemy_Narazumono_Priest)
Q_ENEMY_CLASS(CEnemy_Narazumono_Priest2)
Q_ENEMY_CLASS(CEnemy_Narazumono_Priest3)
Q_ENEMY_CLASS(CEnemy_Narazumono_Archer)
Q_ENEMY_CLASS(CEnemy_Narazumono_Archer2)
Q_ENEMY_CLASS(CEnemy_Narazumono_Archer3)
Q_ENEMY_CLASS(CEnemy_Narazumono_Shief)
Q_ENEMY_CLASS(CEnemy_Narazumono_Shief2)
Q_ENEMY_CLASS(CEnemy_Narazumono_Shief3)
Q_ENEMY_CLASS(CEnemy_Narazumono_Armor)
Q_ENEMY_CLASS(CEnemy_Narazumono_Armor2)
Q_ENEMY_CLASS(CEnemy_Narazumono_Armor3)
Q_ENEMY_CLASS(CEnemy_Tukaima_Magic)
Q_ENEMY_CLASS(CEnemy_Tukaima_Magic1)
Q_ENEMY_CLASS(CEnemy_Tukaima_Magic2)
Q_ENEMY_CLASS(CEnemy_Tukaima_Armor)
Q_ENEMY_CLASS(CEnemy_Tukaima_Armor1)
Q_ENEMY_CLASS(CEnemy_Tukaima_Armor2)
Q_ENEMY_CLASS(CEnemy_Tukaima_Speed)
Q_ENEMY_CLASS(CEnemy_Tukaima_Speed1)
Q_ENEMY_CLASS(CEnemy_Tukaima_Speed2)
Q_ENEMY_CLASS(CEnemy_Tukaima_Power)
Q_ENEMY_CLASS(CEnemy_Tukaima_Power1)
Q_ENEMY_CLASS(CEnemy_Tukaima_Power2)
#undef Q_ENEMY_CLASS

// Creates the enemy a placed-object record names, at its cell, with its AI
// type and weapons, and appends it to the field's enemy list with listIndex
// = index. Kinds without a class and cells outside the 100 x 100 grid spawn
// nothing; the result is the new enemy or null. A weapon id outside the
// enemy item table gives no weapon.
CEnemyCharacter* SpawnEnemyFromChip(const CObjectChip& record, BattleField& field, int32_t index);
