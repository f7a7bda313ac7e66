// Items and the item store. Every item of the game is one Item owned by the
// global ItemStore, in one of two lists: the party list (items of the player
// side, carried or in the bag) and the enemy list (weapons of enemy units).
// Units refer to items only by their index in their side's list; index 0 of
// the party list is a placeholder no unit carries, so 0 can mean "empty".
// Items are never removed one by one: the lists grow during a game and are
// cleared as a whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Item kinds and what rests on them (bag tabs, magic attack, commands).
enum ItemKind : int32_t {
  ITEM_DAGGER = 0,
  ITEM_SWORD = 1,
  ITEM_HAMMER = 2,
  ITEM_SPEAR = 5,
  ITEM_BOW = 6,
  ITEM_SLINGSHOT = 7,
  ITEM_MAGIC_FIRE = 8,      // a player's attack adds MAG
  ITEM_MAGIC_WIND = 9,      // a player's attack adds MAG
  ITEM_HEAL_STAFF = 10,     // adds MAG; equipped it gives the heal command
  ITEM_OTHER_STAFF = 11,
  ITEM_ACCESSORY = 12,      // equipped it gives the re-action command
  ITEM_TRAP = 13,           // gives the trap command
  ITEM_TAB6 = 14,
  ITEM_ENEMY_BLADE = 15,
  ITEM_ENEMY_MAGIC = 16,    // an enemy's attack adds MAG
  ITEM_ENEMY_KNIFE = 17,
  ITEM_ENEMY_LANCE = 18,
  ITEM_ENEMY_WAND = 20,     // an enemy's attack adds MAG
  ITEM_ENEMY_HATCHET = 21,
  ITEM_ENEMY_FIST = 22,
  ITEM_ENEMY_BOW = 23,
  ITEM_ENEMY_MAGIC2 = 24,   // an enemy's attack adds MAG
};

struct Item {
  int32_t partyIndex = 0;  // position in the party list (party items)
  int32_t enemyIndex = 0;  // position in the enemy list (enemy items)
  int32_t id = 0;          // table id
  int32_t kind = 0;        // ItemKind
  int32_t supportFlag = 0;  // 0 looks for enemies to attack, 1 for allies to support
  std::string name = "あいてむ";
  std::string description;
  int32_t attack = 1;
  int32_t hit = 50;
  int32_t critical = 0;
  int32_t spareCount = 20;  // kept in the save files, read by no rule
  int32_t spareValue = 0;   // kept in the slot file, read by no rule
  int32_t rangeMin = 1;
  int32_t rangeMax = 1;
  int32_t owner = 0;        // 0 in the bag, else character id + 1 of the carrier
};

struct ItemStore {
  std::vector<std::unique_ptr<Item>> partyItems;
  std::vector<std::unique_ptr<Item>> enemyItems;
  int32_t partyCount = 0;   // always partyItems.size()
  int32_t enemyCount = 0;   // always enemyItems.size()
  int32_t selectedItem = 0;  // party index of the bag weapon under the weapons-tab cursor
  int32_t tabCounts[6] = {0, 0, 0, 0, 0, 0};  // weapons, magic, staves, traps, accessories, kind 14
};

// The one store of the game.
extern ItemStore g_ItemStore;

// Resets every member but partyIndex to the defaults.
void InitItem(Item& item);
// Fills an item from the party table / the enemy table (by requested id).
// False, with the item only initialised, when the table has no such id.
bool ConstructItem(Item& item, int32_t id);
bool ConstructEnemyItem(Item& item, int32_t requestedId);

// Appends the item of that id to its list and returns its new index. An id
// outside the table appends nothing and returns -1, so a caller never takes
// another item's index for it.
int32_t AddPartyItem(ItemStore& store, int32_t id);
int32_t AddPartyItem(int32_t id);
int32_t AddEnemyItem(ItemStore& store, int32_t id);
int32_t AddEnemyItem(int32_t id);

// Bounds-checked lookups: null for an index outside the list.
Item* PartyItemAt(const ItemStore& store, int32_t index);
Item* EnemyItemAt(const ItemStore& store, int32_t index);
Item* PartyItemAt(int32_t index);
Item* EnemyItemAt(int32_t index);

// Empties both lists and zeroes both counts; selectedItem and tabCounts stay.
void ClearItems(ItemStore& store);
void ClearItems();

// The items of a new game, handed to players 0, 1 and 6 of the battle field.
void SetupStartingItems();

// The bag tab that shows items of a kind (0 weapons, 1 magic, 2 staves,
// 3 traps, 4 accessories, 5 kind 14), or -1 for kinds no tab shows.
int32_t BagTabOfKind(int32_t kind);

// Counts every party item (from index 1) per bag tab.
void CountBagItemsByKind(ItemStore& store);
// Counts the bag's items (owner 0, from index 1) per bag tab. While the
// preparation screen's bag shows the weapons tab, selectedItem becomes the
// party index of the bag weapon under that tab's list cursor, or 0 when there
// is none; on any other tab it keeps its value.
void CountFreeBagItemsByKind(ItemStore& store);

// The table ids, for tools and tests.
const std::vector<int32_t>& PartyItemIds();
const std::vector<int32_t>& EnemyItemRequestIds();
