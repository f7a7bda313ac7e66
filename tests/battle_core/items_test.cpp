// The item tables, the store's lists and counters, and the starting items.
#include <string>
#include <vector>

#include "battle_fixture.h"

namespace {

// One expected row: request is the number handed to AddPartyItem or AddEnemyItem, and id is the id
// the stored item must end up with. The two can differ: enemy request 0 yields an item with id 1.
struct ItemCase {
  bool enemy;
  int32_t request;
  int32_t id;
  const char* name;
  // These are checked field by field against the created Item in the same order. hasDescription
  // only says whether the description is non-empty.
  int32_t kind, attack, hit, critical, rangeMin, rangeMax, supportFlag, spareCount;
  bool hasDescription;
};

// Rows whose numbers differ from the defaults, and some that keep them.
const ItemCase kItemCases[] = {
    {false, 1, 1, "セブンスダガー", 0, 4, 90, 0, 1, 1, 0, 20, true},
    {false, 2, 2, "クレセントダガー", 0, 1, 50, 0, 1, 1, 0, 20, false},
    {false, 5, 5, "リアの弓", 6, 8, 80, 5, 2, 2, 0, 20, true},
    {false, 10, 10, "鉄の剣", 1, 6, 85, 0, 1, 1, 0, 25, false},
    {false, 15, 15, "パワーハンマー", 2, 8, 65, 5, 1, 1, 0, 20, false},
    {false, 16, 16, "パワーハンマー", 2, 1, 50, 0, 1, 1, 0, 20, false},
    {false, 25, 25, "手作りパチンコ", 7, 1, 70, 0, 1, 2, 0, 15, false},
    {false, 30, 30, "癒しの杖", 10, 10, 100, 0, 1, 1, 1, 20, true},
    {false, 31, 31, "すごいやしの杖", 10, 1, 50, 0, 1, 1, 1, 20, false},
    {false, 35, 35, "眠りの杖", 11, 0, 70, 0, 1, 1, 0, 5, false},
    {false, 46, 46, "アイス", 9, 1, 50, 0, 1, 2, 0, 20, false},
    {false, 60, 60, "白のリボン", 12, 0, 100, 0, 1, 1, 1, 20, false},
    {false, 100, 100, "トラバサミ", 13, 0, 100, 0, 1, 1, 0, 5, true},
    {true, 0, 1, "ナマクラソード", 15, 3, 75, 0, 1, 1, 1, 20, true},
    {true, 1, 1, "ナマクラソード", 15, 3, 75, 0, 1, 1, 1, 20, true},
    {true, 10, 10, "マジカル木の棒", 20, 3, 70, 0, 1, 2, 1, 20, true},
    {true, 30, 30, "ボロい弓", 23, 3, 70, 0, 2, 2, 1, 20, true},
    {true, 35, 35, "アッツィー", 16, 4, 80, 0, 1, 2, 1, 20, true},
    {true, 50, 50, "つえ", 10, 6, 90, 0, 1, 1, 0, 20, false},
    {true, 100, 100, "ぼろ斧", 15, 6, 60, 0, 1, 1, 1, 20, false},
};

// Each row gets a fresh store, so a valid request must return index 0 and the item must sit at
// index 0 of its side's list. Every new item must also have spareValue, owner and both list
// indices at 0.
TEST(ItemTables, RowsGiveTheirNumbers) {
  for (const ItemCase& c : kItemCases) {
    // Both sides use request 1, so the trace names the side as well as the request.
    SCOPED_TRACE(std::string(c.enemy ? "enemy " : "party ") + std::to_string(c.request));
    ItemStore store;
    const int32_t index = c.enemy ? AddEnemyItem(store, c.request) : AddPartyItem(store, c.request);
    ASSERT_EQ(index, 0);
    const Item& item = c.enemy ? *store.enemyItems[0] : *store.partyItems[0];
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.name, c.name);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.attack, c.attack);
    EXPECT_EQ(item.hit, c.hit);
    EXPECT_EQ(item.critical, c.critical);
    EXPECT_EQ(item.rangeMin, c.rangeMin);
    EXPECT_EQ(item.rangeMax, c.rangeMax);
    EXPECT_EQ(item.supportFlag, c.supportFlag);
    EXPECT_EQ(item.spareCount, c.spareCount);
    EXPECT_EQ(item.spareValue, 0);
    EXPECT_EQ(item.owner, 0);
    EXPECT_EQ(item.partyIndex, 0);
    EXPECT_EQ(item.enemyIndex, 0);
    // Only emptiness is compared here; the exact text of two descriptions is checked in the next
    // test.
    EXPECT_EQ(!item.description.empty(), c.hasDescription);
  }
}

// Both requests used here are rows above with hasDescription true. Party 100 is the trap, and
// enemy 10 is the wand whose text restates its row: attack 3, range 1-2, hit 70, critical 0.
TEST(ItemTables, DescriptionsAreByteExact) {
  ItemStore store;
  AddPartyItem(store, 100);
  AddEnemyItem(store, 10);
  EXPECT_EQ(store.partyItems[0]->description,
            "踏んだ相手は５ターンの間移動できなくなる。　踏んだ相手はびっくりする！");
  EXPECT_EQ(store.enemyItems[0]->description, "　攻撃3　射程1-2　命中70　必殺0");
  // The wide blank is an ideographic space: 0x81 0x40 in code page 932.
  EXPECT_EQ(static_cast<uint8_t>(store.enemyItems[0]->description[0]), 0x81);
  EXPECT_EQ(static_cast<uint8_t>(store.enemyItems[0]->description[1]), 0x40);
}

// kItemCases covers 13 of the 26 party ids and 7 of the 11 enemy requests (0, 1, 10, 30, 35, 50,
// 100).
TEST(ItemTables, TableSizes) {
  EXPECT_EQ(PartyItemIds().size(), 26u);
  EXPECT_EQ(EnemyItemRequestIds().size(), 11u);
}

// A returned index is the item's position in its side's list. A failed add returns -1 and does not
// advance partyCount, so id 100 lands at index 1, not 2.
TEST(ItemStoreLists, IndicesFollowCreationOrderAndUnknownIdsAppendNothing) {
  ItemStore store;
  EXPECT_EQ(AddPartyItem(store, 1), 0);
  EXPECT_EQ(AddPartyItem(store, 3), -1);    // no such party id
  EXPECT_EQ(AddPartyItem(store, 100), 1);
  EXPECT_EQ(AddPartyItem(store, -7), -1);
  EXPECT_EQ(store.partyCount, 2);
  ASSERT_EQ(store.partyItems.size(), 2u);
  // The stored partyIndex matches the index the add returned.
  EXPECT_EQ(store.partyItems[1]->partyIndex, 1);

  // Enemy indices are counted separately from party ones, so the first enemy item is 0 even with
  // two party items present.
  EXPECT_EQ(AddEnemyItem(store, 35), 0);
  EXPECT_EQ(AddEnemyItem(store, 2), -1);  // no such enemy request
  // Request 0 is a valid enemy request (it gives the id 1 sword) while 2 is not.
  EXPECT_EQ(AddEnemyItem(store, 0), 1);
  EXPECT_EQ(store.enemyCount, 2);
  EXPECT_EQ(store.enemyItems[1]->enemyIndex, 1);
  // Only indices 0 to enemyCount - 1 give an item; index 2 is one past the end here.
  EXPECT_EQ(EnemyItemAt(store, 2), nullptr);
  EXPECT_EQ(EnemyItemAt(store, -1), nullptr);
}

TEST(ItemStoreLists, ClearItemsKeepsSelectionAndCounts) {
  ItemStore store;
  AddPartyItem(store, 1);
  AddEnemyItem(store, 1);
  store.selectedItem = 4;
  store.tabCounts[3] = 2;
  // ClearItems empties both lists and zeroes both counts, but leaves the selection and the per-tab
  // counters as they were.
  ClearItems(store);
  EXPECT_TRUE(store.partyItems.empty());
  EXPECT_TRUE(store.enemyItems.empty());
  EXPECT_EQ(store.partyCount, 0);
  EXPECT_EQ(store.enemyCount, 0);
  EXPECT_EQ(store.selectedItem, 4);
  EXPECT_EQ(store.tabCounts[3], 2);
}

using StartingItems = BattleTest;

TEST_F(StartingItems, NewGameListsOwnersAndInventories) {
  g_ItemStore.selectedItem = 9;
  SetupStartingItems();
  // Owner 0 means the item is in the bag; any other owner is a character id plus one. So item 0 is
  // in the bag, items 1 and 2 belong to character 0, item 3 to character 1, and item 4 to
  // character 6.
  const struct {
    int32_t id;
    int32_t owner;
  } expected[] = {{1, 0}, {1, 1}, {100, 1}, {5, 2}, {30, 7}};
  ASSERT_EQ(g_ItemStore.partyCount, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_ItemStore.partyItems[i]->id, expected[i].id) << i;
    EXPECT_EQ(g_ItemStore.partyItems[i]->owner, expected[i].owner) << i;
  }
  ASSERT_EQ(g_ItemStore.enemyCount, 1);
  EXPECT_EQ(g_ItemStore.enemyItems[0]->name, "ナマクラソード");

  // Inventories hold indices into the party list, with 0 for an empty slot. That is why index 0 is
  // an unowned placeholder that no inventory can point to.
  const int32_t grits[5] = {1, 2, 0, 0, 0};
  const int32_t ria[5] = {3, 0, 0, 0, 0};
  const int32_t niny[5] = {4, 0, 0, 0, 0};
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(Player(PLAYER_GRITS).inventory[s], grits[s]);
    EXPECT_EQ(Player(PLAYER_RIA).inventory[s], ria[s]);
    EXPECT_EQ(Player(PLAYER_NINY).inventory[s], niny[s]);
  }
  // Each carrier's equipped value equals its first inventory slot.
  EXPECT_EQ(Player(PLAYER_GRITS).equipped, 1);
  EXPECT_EQ(Player(PLAYER_NINY).equipped, 4);

  // Nothing is left in the bag.
  CountFreeBagItemsByKind(g_ItemStore);
  // Index 0 is never counted and every other item has an owner, so every tab counts 0.
  for (int32_t count : g_ItemStore.tabCounts) EXPECT_EQ(count, 0);
  EXPECT_EQ(g_ItemStore.selectedItem, 0);
}

// A bag with kinds that the two counters treat differently.
TEST(BagCounters, CountersDifferOnKinds3_4And11) {
  // Kinds 3, 4 and 11 are where the two counters part: the full counter puts 3 and 4 under weapons
  // and skips 11, while the bag-only counter skips 3 and 4 and puts 11 under staves.
  ItemStore store;
  const struct {
    int32_t kind;
    int32_t owner;
  } items[] = {{0, 0},  {3, 0}, {4, 0}, {11, 0}, {1, 0},  {6, 2},
               {8, 0},  {9, 1}, {10, 0}, {13, 0}, {12, 0}, {14, 0}};
  // Counting starts at index 1, so this kind-1 item at index 0 would show up as a weapon only if
  // index 0 were counted.
  auto placeholder = std::make_unique<Item>();
  placeholder->kind = 1;
  store.partyItems.push_back(std::move(placeholder));  // never counted
  for (const auto& it : items) {
    auto item = std::make_unique<Item>();
    item->kind = it.kind;
    item->owner = it.owner;
    item->partyIndex = static_cast<int32_t>(store.partyItems.size());
    store.partyItems.push_back(std::move(item));
  }
  // The items were pushed directly rather than through AddPartyItem, so the count has to be set by
  // hand.
  store.partyCount = static_cast<int32_t>(store.partyItems.size());

  CountBagItemsByKind(store);
  // Every item from index 1: weapons 0, 3, 4, 1, 6 (5), magic 8, 9, staves 10,
  // traps 13, accessories 12, tab six 14; kind 11 nowhere.
  const int32_t allExpected[6] = {5, 2, 1, 1, 1, 1};
  for (int t = 0; t < 6; ++t) EXPECT_EQ(store.tabCounts[t], allExpected[t]) << t;

  // Bag only: weapons 0 and 1 (kinds 3, 4 count nowhere, the bow is carried),
  // magic 8, staves 11 and 10, traps, accessories, tab six.
  InitPrepScene();
  // The cursor position counts rows among bag weapons only. Bag weapons sit at index 1 (kind 0)
  // and index 5 (kind 1), so row 1 selects index 5.
  g_PrepScene.tabCursors[0].position = 1;  // weapons tab shown, second row
  CountFreeBagItemsByKind(store);
  const int32_t bagExpected[6] = {2, 1, 2, 1, 1, 1};
  for (int t = 0; t < 6; ++t) EXPECT_EQ(store.tabCounts[t], bagExpected[t]) << t;
  EXPECT_EQ(store.selectedItem, 5);  // the second bag weapon, kind 1 at index 5

  // Only two bag weapons exist, so row 7 matches nothing and the selection drops to 0.
  g_PrepScene.tabCursors[0].position = 7;  // cursor past the last weapon
  CountFreeBagItemsByKind(store);
  EXPECT_EQ(store.selectedItem, 0);
  store.selectedItem = 3;
  // With a tab other than weapons shown, the recount leaves selectedItem alone, even though the
  // weapons cursor points at a valid row.
  g_PrepScene.bagTab = 3;  // another tab keeps the choice
  g_PrepScene.tabCursors[0].position = 0;
  CountFreeBagItemsByKind(store);
  EXPECT_EQ(store.selectedItem, 3);
  // g_PrepScene is global and this is not a fixture test, so it is reset again to keep later tests
  // from seeing the changed cursor and tab.
  InitPrepScene();
}

// AddPartyItem puts its only item at index 0, the slot the counter skips.
TEST(BagCounters, PlaceholderAloneCountsNothing) {
  ItemStore store;
  AddPartyItem(store, 1);
  // The stale 9 must become 0, which shows the counter clears every tab before counting.
  store.tabCounts[0] = 9;
  CountBagItemsByKind(store);
  for (int32_t c : store.tabCounts) EXPECT_EQ(c, 0);
}

}  // namespace
