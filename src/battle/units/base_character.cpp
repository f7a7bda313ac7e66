// The unit base class: defaults, derived values and the inventory.
#include "battle/units/base_character.h"

#include "battle/items/item.h"

// Every cell starts at move cost 100, above any move value in the roster and enemy tables (at most
// 6), so DrawRangeOverlay draws no movement tile until the grid is rewritten.
CBaseCharacter::CBaseCharacter() {
  moveCostGrid.fill(100);
  attackRangeGrid.fill(0);
  stepDirectionGrid.fill(0);
}

CBaseCharacter::~CBaseCharacter() = default;

// Example: LUK 7 and SPD 7 give 21 / 5 = 4, plus 7, so 11.
int32_t ComputeAvoid(int32_t luk, int32_t spd) {
  // LUK * 0.6 truncated toward zero is 3 * LUK / 5 in integers (C++ division
  // truncates toward zero too), without a float rounding LUK 5 down to 2.
  return (3 * luk) / 5 + spd;
}

void SetGridPosition(CBaseCharacter* unit, int32_t x, int32_t y) {
  if (unit == nullptr) return;
  unit->cellX = x;
  unit->cellY = y;
  unit->pixelX = CellToMapPixel(x);
  unit->pixelY = CellToMapPixel(y);
}

void CBaseCharacter::ApplyWeapon(const Item& item, bool magicKind) {
  attack = item.attack + (magicKind ? MAG : STR);
  critical = item.critical + SKL;
  hit = item.hit + LUK + 2 * SKL;
  weaponName = item.name;
  rangeMin = item.rangeMin;
  rangeMax = item.rangeMax;
  weaponKind = item.kind;
}

void CBaseCharacter::UpdateAvoid() { avoid = ComputeAvoid(LUK, SPD); }

void CBaseCharacter::UpdateBattleStats() {
  // Only factions 1 and 2 look up the enemy item table; a unit with faction 0 gets only its avoid
  // refreshed here, and without an item the previous weapon values stay.
  if (faction == 1 || faction == 2) {
    if (const Item* item = EnemyItemAt(equipped)) {
      const bool magic = item->kind == ITEM_ENEMY_MAGIC || item->kind == ITEM_ENEMY_WAND ||
                         item->kind == ITEM_ENEMY_MAGIC2;
      ApplyWeapon(*item, magic);
    }
  }
  UpdateAvoid();
}

bool CBaseCharacter::AddItem(int32_t index) {
  // A faction outside 0 to 2 takes no item.
  if (faction < 0 || faction > 2) return false;
  for (int32_t& slot : inventory) {
    if (slot == 0) {
      slot = index;
      CompactInventory();
      return true;
    }
  }
  return false;
}

void CBaseCharacter::CompactInventory() {
  // One pass, each empty slot pulling in its right neighbour: {0, A, 0, B, 0} becomes {A, 0, B, 0,
  // 0}.
  for (int i = 0; i < 4; ++i) {
    if (inventory[i] == 0) {
      inventory[i] = inventory[i + 1];
      inventory[i + 1] = 0;
    }
  }
  // With an empty slot 0, equipped becomes 0.
  equipped = inventory[0];
}
