// The unit base class: derived values, inventory, placement.
#include <string>

#include "battle_fixture.h"

namespace {

// The expected values follow these rules. Attack is item attack plus STR or MAG. Hit is item hit +
// 2·SKL + LUK. Critical is item critical + SKL. Avoid is LUK·0.6 + SPD, truncated. For the player
// sword: 6 + 4 = 10, 85 + 18 + 3 = 106, 0 + 9 = 9, and 1.8 + 7 = 8.8 becomes 8.
struct DerivedCase {
  const char* what;
  int32_t faction;
  int32_t itemKind;  // kind of the equipped item
  int32_t itemAttack, itemHit, itemCritical;
  int32_t STR, MAG, LUK, SKL, SPD;
  int32_t attack, hit, critical, avoid;
};

const DerivedCase kDerivedCases[] = {
    // Players: MAG for kinds 8, 9 and 10, STR otherwise.
    {"player sword", 0, 1, 6, 85, 0, 4, 9, 3, 9, 7, 10, 106, 9, 8},
    {"player fire", 0, 8, 5, 90, 0, 4, 9, 3, 9, 7, 14, 111, 9, 8},
    {"player wind", 0, 9, 4, 100, 0, 1, 6, 5, 2, 0, 10, 109, 2, 3},
    {"player heal staff", 0, 10, 10, 100, 0, 0, 4, 8, 4, 5, 14, 116, 4, 9},
    {"player other staff adds STR", 0, 11, 0, 70, 0, 3, 6, 7, 1, 3, 3, 79, 1, 7},
    {"player enemy-magic kind adds STR", 0, 16, 4, 80, 0, 2, 8, 0, 1, 1, 6, 82, 1, 1},
    // Enemies: MAG for kinds 16, 20 and 24, STR otherwise.
    {"enemy blade", 1, 15, 3, 75, 0, 4, 0, 3, 4, 5, 7, 86, 4, 6},
    {"enemy hot magic", 2, 16, 4, 80, 0, 0, 6, 3, 3, 4, 10, 89, 3, 5},
    {"enemy wand", 1, 20, 3, 70, 0, 0, 4, 2, 5, 3, 7, 82, 5, 4},
    {"enemy kind 24", 2, 24, 2, 60, 1, 9, 1, 1, 1, 1, 3, 63, 2, 1},
    {"enemy player-magic kind adds STR", 1, 8, 5, 90, 0, 2, 7, 4, 2, 1, 7, 98, 2, 3},
};

// This plain test uses the global g_ItemStore. It clears the store before each case and after the
// loop, so that list index 0 is always this case's item and later tests find the store empty.
TEST(DerivedValues, AttackHitCriticalAvoid) {
  for (const DerivedCase& c : kDerivedCases) {
    SCOPED_TRACE(c.what);
    ClearItems(g_ItemStore);
    auto item = std::make_unique<Item>();
    item->kind = c.itemKind;
    item->attack = c.itemAttack;
    item->hit = c.itemHit;
    item->critical = c.itemCritical;
    item->rangeMin = 1;
    item->rangeMax = 2;
    item->name = "w";
    // Index 0 of the side's list is the equipped item (equipped 0).
    (c.faction == 0 ? g_ItemStore.partyItems : g_ItemStore.enemyItems).push_back(std::move(item));

    std::unique_ptr<CBaseCharacter> unit;
    if (c.faction == 0) {
      unit = std::make_unique<CPlayerCharacter>();
    } else {
      auto enemy = std::make_unique<CEnemyCharacter>();
      enemy->faction = c.faction;
      unit = std::move(enemy);
    }
    unit->STR = c.STR;
    unit->MAG = c.MAG;
    unit->LUK = c.LUK;
    unit->SKL = c.SKL;
    unit->SPD = c.SPD;
    // Besides the four numbers, UpdateBattleStats copies the equipped item's rangeMax, kind and
    // name onto the unit.
    unit->UpdateBattleStats();
    EXPECT_EQ(unit->attack, c.attack);
    EXPECT_EQ(unit->hit, c.hit);
    EXPECT_EQ(unit->critical, c.critical);
    EXPECT_EQ(unit->avoid, c.avoid);
    EXPECT_EQ(unit->rangeMax, 2);
    EXPECT_EQ(unit->weaponKind, c.itemKind);
    EXPECT_EQ(unit->weaponName, "w");
  }
  ClearItems(g_ItemStore);
}

TEST(DerivedValues, AvoidTruncatesTowardZero) {
  const struct {
    int32_t luk, spd, avoid;
  } cases[] = {{7, 3, 7}, {5, 0, 3}, {0, 0, 0}, {1, 0, 0}, {2, 1, 2}, {10, 4, 10}, {1999, 0, 1199}};
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeAvoid(c.luk, c.spd), c.avoid) << c.luk << " " << c.spd;
    EXPECT_EQ(ComputeAvoid(c.luk, c.spd), static_cast<int32_t>(c.luk * 0.6 + c.spd));
  }
}

// With equipped pointing past an empty list, attack keeps its old 77. Avoid is still recomputed
// from the sword class's LUK 3 and SPD 5.
TEST(DerivedValues, EnemyWithEquippedPastTheListKeepsItsNumbers) {
  ClearItems(g_ItemStore);
  CEnemy_Narazumono_Sword enemy;
  enemy.equipped = 3;
  enemy.attack = 77;
  enemy.UpdateBattleStats();
  EXPECT_EQ(enemy.attack, 77);
  EXPECT_EQ(enemy.avoid, ComputeAvoid(3, 5));
}

// Before any search, every moveCostGrid cell holds 100. After a search, unreached cells hold move
// + 1 instead.
TEST(BaseCharacter, ConstructorDefaults) {
  CEnemyCharacter unit;  // adds nothing but aiType to the base
  EXPECT_EQ(unit.level, 1);
  EXPECT_EQ(unit.maxHp, 10);
  EXPECT_EQ(unit.hp, 10);
  EXPECT_EQ(unit.STR, 1);
  EXPECT_EQ(unit.MAG, 1);
  EXPECT_EQ(unit.LUK, kDefaultLuck);
  EXPECT_EQ(unit.DEF, 1);
  EXPECT_EQ(unit.RES, 0);
  EXPECT_EQ(unit.SKL, 1);
  EXPECT_EQ(unit.SPD, 1);
  EXPECT_EQ(unit.move, 3);
  EXPECT_EQ(unit.rangeMin, 1);
  EXPECT_EQ(unit.rangeMax, 1);
  EXPECT_EQ(unit.trapSlot, -1);
  EXPECT_EQ(unit.animPeriod, 11);
  for (int32_t g : unit.growth) EXPECT_EQ(g, 5);
  for (int32_t v : unit.moveCostGrid) ASSERT_EQ(v, 100);
}

// add 0 calls CompactInventory instead of AddItem. equipped is set to slot 0 beforehand, and the
// expected value afterwards is whatever slot 0 then holds.
struct InventoryCase {
  const char* what;
  int32_t before[5];
  int32_t add;  // 0: only compact
  int32_t after[5];
  int32_t equipped;
  bool added;
};

// Compaction does one pass that moves each item back by at most one slot. So {0, 0, 8} becomes {0,
// 8, 0} and equipped becomes 0. Adding fills the first empty slot and then compacts: {5, 0, 0, 7}
// plus 9 gives {5, 9, 0, 7}, which compacts to {5, 9, 7, 0}.
const InventoryCase kInventoryCases[] = {
    {"one pass closes one gap", {5, 0, 0, 7, 9}, 0, {5, 0, 7, 9, 0}, 5, false},
    {"slot 0 empty", {0, 4, 6, 0, 0}, 0, {4, 6, 0, 0, 0}, 4, false},
    {"two gaps before slot 0's item move it up once", {0, 0, 8, 0, 0}, 0, {0, 8, 0, 0, 0}, 0, false},
    {"add into the first hole then compact", {5, 0, 0, 7, 0}, 9, {5, 9, 7, 0, 0}, 5, true},
    {"add to an empty inventory", {0, 0, 0, 0, 0}, 3, {3, 0, 0, 0, 0}, 3, true},
    {"a full inventory takes nothing", {1, 2, 3, 4, 5}, 6, {1, 2, 3, 4, 5}, 1, false},
};

TEST(BaseCharacter, AddItemAndCompactInventory) {
  for (const InventoryCase& c : kInventoryCases) {
    SCOPED_TRACE(c.what);
    CEnemy_Narazumono_Sword unit;
    for (int s = 0; s < 5; ++s) unit.inventory[s] = c.before[s];
    unit.equipped = c.before[0];
    bool added = false;
    if (c.add != 0) {
      added = unit.AddItem(c.add);
    } else {
      unit.CompactInventory();
    }
    EXPECT_EQ(added, c.added);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(unit.inventory[s], c.after[s]) << "slot " << s;
    EXPECT_EQ(unit.equipped, c.equipped);
  }
}

// Faction 3 is outside the three handled sides, so AddItem refuses and leaves every slot empty.
TEST(BaseCharacter, AddItemOutsideTheThreeFactionsDoesNothing) {
  CEnemyCharacter unit;
  unit.faction = 3;
  EXPECT_FALSE(unit.AddItem(4));
  for (int32_t v : unit.inventory) EXPECT_EQ(v, 0);
}

TEST(BaseCharacter, SetGridPositionPlacesCellAndPixels) {
  CEnemyCharacter unit;
  SetGridPosition(&unit, 4, 0);
  EXPECT_EQ(unit.cellX, 4);
  EXPECT_EQ(unit.cellY, 0);
  EXPECT_FLOAT_EQ(unit.pixelX, 420.0f);
  EXPECT_FLOAT_EQ(unit.pixelY, 180.0f);
}

using PlayerItems = BattleTest;

// The four id-10 items sit at party indices 0 to 3. The added index 3 goes into Lant's empty first
// slot and becomes equipped. Its owner becomes Lant's id plus one.
TEST_F(PlayerItems, AddItemSetsOwnerWithoutCompacting) {
  for (int i = 0; i < 4; ++i) AddPartyItem(g_ItemStore, 10);
  CPlayerCharacter& lant = Player(PLAYER_LANT);
  lant.inventory[0] = 0;
  lant.inventory[1] = 2;
  EXPECT_TRUE(lant.AddItem(3));
  const int32_t expected[5] = {3, 2, 0, 0, 0};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(lant.inventory[s], expected[s]);
  EXPECT_EQ(lant.equipped, 3);
  EXPECT_EQ(g_ItemStore.partyItems[3]->owner, PLAYER_LANT + 1);

  // Full: refused, and the refused item stays in the bag.
  for (int s = 0; s < 5; ++s) lant.inventory[s] = 1;
  // A full inventory refuses the item, and its owner stays 0, which keeps it in the bag.
  EXPECT_FALSE(lant.AddItem(2));
  EXPECT_EQ(g_ItemStore.partyItems[2]->owner, 0);
  EXPECT_EQ(lant.inventory[0], 1);
}

}  // namespace
