// The item tables and the item store.
#include "battle/items/item.h"

#include <algorithm>

#include "battle/field/battle_field.h"
#include "battle/units/player_character.h"
#include "screens/prep_scene.h"

// Owns every item through unique pointers. An item's slot in partyItems or enemyItems is the index
// that callers keep.
ItemStore g_ItemStore;

namespace {

// One row of an item table. Rows whose numbers equal the defaults carry the
// defaults here too, so every row reads the same way.
struct ItemRow {
  // requestId and id differ only in the first enemy row, where request 0 yields an item with id 1.
  int32_t requestId;  // the id a caller asks for
  int32_t id;         // the id the item stores
  const char* name;
  int32_t kind;
  int32_t attack;
  int32_t hit;
  int32_t critical;
  int32_t rangeMin;
  int32_t rangeMax;
  int32_t supportFlag;
  int32_t spareCount;
  const char* description;
};

const ItemRow kPartyItems[] = {
    {1, 1, "セブンスダガー", 0, 4, 90, 0, 1, 1, 0, 20,
     "父親から譲り受けた便利なナイフ。７徳。　攻撃4　射程1　命中90　必殺0"},
    {2, 2, "クレセントダガー", 0, 1, 50, 0, 1, 1, 0, 20, ""},
    {5, 5, "リアの弓", 6, 8, 80, 5, 2, 2, 0, 20,
     "高品質な材料で作られた弓。オシャレで攻撃力も高い。攻撃8　射程2-2　命中80　必殺5"},
    {6, 6, "ヴァルキリー", 6, 1, 50, 0, 2, 2, 0, 20, ""},
    {10, 10, "鉄の剣", 1, 6, 85, 0, 1, 1, 0, 25, ""},
    {11, 11, "銀の剣", 1, 1, 50, 0, 1, 1, 0, 20, ""},
    {15, 15, "パワーハンマー", 2, 8, 65, 5, 1, 1, 0, 20, ""},
    {16, 16, "パワーハンマー", 2, 1, 50, 0, 1, 1, 0, 20, ""},
    {20, 20, "誓いの銀剣", 1, 8, 90, 0, 1, 1, 0, 15, ""},
    {21, 21, "誓いの銀剣", 1, 1, 50, 0, 1, 1, 0, 20, ""},
    {25, 25, "手作りパチンコ", 7, 1, 70, 0, 1, 2, 0, 15, ""},
    {26, 26, "トリックスター", 1, 1, 50, 0, 1, 2, 0, 20, ""},
    {30, 30, "癒しの杖", 10, 10, 100, 0, 1, 1, 1, 20, "シスターの基本の杖。少しHPを回復する"},
    {31, 31, "すごいやしの杖", 10, 1, 50, 0, 1, 1, 1, 20, ""},
    {35, 35, "眠りの杖", 11, 0, 70, 0, 1, 1, 0, 5, ""},
    {36, 36, "狂戦士の杖", 11, 1, 50, 0, 1, 1, 0, 20, ""},
    {40, 40, "ファイアボール", 8, 5, 90, 0, 1, 2, 0, 20, ""},
    {41, 41, "サンダースパーク", 8, 1, 50, 0, 1, 2, 0, 20, ""},
    {45, 45, "エアスラッシュ", 9, 4, 100, 0, 1, 2, 0, 20, ""},
    {46, 46, "アイス", 9, 1, 50, 0, 1, 2, 0, 20, ""},
    {50, 50, "鈍太刀", 1, 3, 80, 0, 1, 1, 0, 15, ""},
    {51, 51, "剛太刀", 1, 1, 50, 0, 1, 1, 0, 20, ""},
    {55, 55, "柳槍", 5, 6, 90, 0, 1, 1, 0, 20, ""},
    {56, 56, "風月槍", 5, 1, 50, 0, 1, 1, 0, 20, ""},
    {60, 60, "白のリボン", 12, 0, 100, 0, 1, 1, 1, 20, ""},
    {100, 100, "トラバサミ", 13, 0, 100, 0, 1, 1, 0, 5,
     "踏んだ相手は５ターンの間移動できなくなる。　踏んだ相手はびっくりする！"},
};

// Rows 0 and 1 hold the same sword, so AddEnemyItem(0) and AddEnemyItem(1) build equal items.
const ItemRow kEnemyItems[] = {
    {0, 1, "ナマクラソード", 15, 3, 75, 0, 1, 1, 1, 20,
     "どこかで拾ってきた切れ味の悪い剣　攻撃3　射程1　命中75　必殺0"},
    {1, 1, "ナマクラソード", 15, 3, 75, 0, 1, 1, 1, 20,
     "どこかで拾ってきた切れ味の悪い剣　攻撃3　射程1　命中75　必殺0"},
    {5, 5, "くだものナイフ", 17, 2, 90, 0, 1, 1, 1, 20,
     "持ちやすく、果物の皮がむきやすいナイフ　攻撃2　射程1　命中90　必殺0"},
    {10, 10, "マジカル木の棒", 20, 3, 70, 0, 1, 2, 1, 20, "　攻撃3　射程1-2　命中70　必殺0"},
    {15, 15, "さびたナタ", 21, 6, 90, 0, 1, 1, 1, 20, ""},
    {20, 20, "とんがりランス", 18, 6, 90, 0, 1, 1, 1, 20, ""},
    {25, 25, "ぐーパンチ", 22, 6, 90, 0, 1, 1, 1, 20, ""},
    {30, 30, "ボロい弓", 23, 3, 70, 0, 2, 2, 1, 20,
     "あんまりまっすぐ飛ばない弓。びよーん。　攻撃3　射程2-2　命中70　必殺0"},
    {35, 35, "アッツィー", 16, 4, 80, 0, 1, 2, 1, 20,
     "夏を感じるアツアツな魔法。　攻撃4　射程1-2　命中80　必殺0"},
    {50, 50, "つえ", 10, 6, 90, 0, 1, 1, 0, 20, ""},
    {100, 100, "ぼろ斧", 15, 6, 60, 0, 1, 1, 1, 20, ""},
};

// A linear search in table order: the first row with the requested id wins, and an absent id gives
// null.
template <size_t N>
const ItemRow* FindRow(const ItemRow (&rows)[N], int32_t requestId) {
  for (const ItemRow& row : rows) {
    if (row.requestId == requestId) return &row;
  }
  return nullptr;
}

// InitItem runs first so the fields no row carries (enemyIndex, spareValue, owner) are reset.
// partyIndex is neither reset nor set here; AddPartyItem fills it in.
void ApplyRow(Item& item, const ItemRow& row) {
  InitItem(item);
  item.id = row.id;
  item.kind = row.kind;
  item.supportFlag = row.supportFlag;
  item.name = row.name;
  item.description = row.description;
  item.attack = row.attack;
  item.hit = row.hit;
  item.critical = row.critical;
  item.spareCount = row.spareCount;
  item.rangeMin = row.rangeMin;
  item.rangeMax = row.rangeMax;
}

// Hands a new party item to player n of the battle field.
void GiveToPlayer(int32_t partyIndex, int32_t playerId) {
  // A failed AddPartyItem returns -1, so nothing is given. A player id outside the list or a null
  // slot also gives nothing, and the item then stays in the store.
  if (partyIndex < 0) return;
  if (playerId < 0 || playerId >= static_cast<int32_t>(g_BattleField.players.size())) return;
  CPlayerCharacter* player = g_BattleField.players[playerId];
  if (player == nullptr) return;
  player->AddItem(partyIndex);
  player->CompactInventory();
}

}  // namespace

void InitItem(Item& item) {
  item.enemyIndex = 0;
  item.id = 0;
  item.kind = 0;
  item.supportFlag = 0;
  item.name = "あいてむ";
  item.description.clear();
  item.attack = 1;
  item.hit = 50;
  item.critical = 0;
  item.spareCount = 20;
  item.spareValue = 0;
  item.rangeMin = 1;
  item.rangeMax = 1;
  item.owner = 0;
}

// An unknown id still resets the item to the defaults before returning false.
bool ConstructItem(Item& item, int32_t id) {
  const ItemRow* row = FindRow(kPartyItems, id);
  if (row == nullptr) {
    InitItem(item);
    return false;
  }
  ApplyRow(item, *row);
  return true;
}

bool ConstructEnemyItem(Item& item, int32_t requestedId) {
  const ItemRow* row = FindRow(kEnemyItems, requestedId);
  if (row == nullptr) {
    InitItem(item);
    return false;
  }
  ApplyRow(item, *row);
  return true;
}

int32_t AddPartyItem(ItemStore& store, int32_t id) {
  auto item = std::make_unique<Item>();
  // On failure the unique pointer frees the new item and the store is unchanged. partyIndex is the
  // count before the push, which equals the new slot because every add resets the count to the
  // list size. The first item after ClearItems gets 0.
  if (!ConstructItem(*item, id)) return -1;
  item->partyIndex = store.partyCount;
  store.partyItems.push_back(std::move(item));
  store.partyCount = static_cast<int32_t>(store.partyItems.size());
  return store.partyCount - 1;
}

int32_t AddPartyItem(int32_t id) { return AddPartyItem(g_ItemStore, id); }

int32_t AddEnemyItem(ItemStore& store, int32_t id) {
  auto item = std::make_unique<Item>();
  if (!ConstructEnemyItem(*item, id)) return -1;
  // Same scheme as AddPartyItem, with enemyIndex as the slot.
  item->enemyIndex = store.enemyCount;
  store.enemyItems.push_back(std::move(item));
  store.enemyCount = static_cast<int32_t>(store.enemyItems.size());
  return store.enemyCount - 1;
}

int32_t AddEnemyItem(int32_t id) { return AddEnemyItem(g_ItemStore, id); }

// Out-of-range indices, negative ones included, give null. The pointer stays valid only until the
// store is cleared.
Item* PartyItemAt(const ItemStore& store, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(store.partyItems.size())) return nullptr;
  return store.partyItems[index].get();
}

Item* EnemyItemAt(const ItemStore& store, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(store.enemyItems.size())) return nullptr;
  return store.enemyItems[index].get();
}

Item* PartyItemAt(int32_t index) { return PartyItemAt(g_ItemStore, index); }
Item* EnemyItemAt(int32_t index) { return EnemyItemAt(g_ItemStore, index); }

// Clearing the vectors destroys every item, so pointers from PartyItemAt or EnemyItemAt are left
// dangling.
void ClearItems(ItemStore& store) {
  store.partyItems.clear();
  store.enemyItems.clear();
  store.partyCount = 0;
  store.enemyCount = 0;
}

void ClearItems() { ClearItems(g_ItemStore); }

// With the store cleared first, the party indices are 0 for the placeholder, 1 and 2 for
// PLAYER_GRITS (requests 1 and 100), 3 for PLAYER_RIA and 4 for PLAYER_NINY. The players must
// already be in the field, or GiveToPlayer gives nothing.
void SetupStartingItems() {
  ClearItems();
  AddPartyItem(1);  // the placeholder at index 0
  GiveToPlayer(AddPartyItem(1), PLAYER_GRITS);
  GiveToPlayer(AddPartyItem(100), PLAYER_GRITS);
  GiveToPlayer(AddPartyItem(5), PLAYER_RIA);
  GiveToPlayer(AddPartyItem(30), PLAYER_NINY);
  // The enemy list starts with the weapon units without one read their
  // numbers from.
  AddEnemyItem(0);
}

// Maps an item kind to its bag tab. Kinds 3, 4 and any kind above 14 have no tab and give -1.
int32_t BagTabOfKind(int32_t kind) {
  switch (kind) {
    case 0: case 1: case 2: case 5: case 6: case 7: return 0;
    case 8: case 9: return 1;
    case 10: case 11: return 2;
    case 13: return 3;
    case 12: return 4;
    case 14: return 5;
    default: return -1;
  }
}

// Counts every party item after the placeholder at index 0, owned or not. Kinds 0 to 7 share tab
// 0, kind 10 alone fills tab 2, and kinds with no branch are not counted.
void CountBagItemsByKind(ItemStore& store) {
  std::fill(std::begin(store.tabCounts), std::end(store.tabCounts), 0);
  for (size_t i = 1; i < store.partyItems.size(); ++i) {
    const int32_t kind = store.partyItems[i]->kind;
    if (kind >= 0 && kind <= 7) {
      ++store.tabCounts[0];
    } else if (kind == 8 || kind == 9) {
      ++store.tabCounts[1];
    } else if (kind == 10) {
      ++store.tabCounts[2];
    } else if (kind == 13) {
      ++store.tabCounts[3];
    } else if (kind == 12) {
      ++store.tabCounts[4];
    } else if (kind == 14) {
      ++store.tabCounts[5];
    }
  }
}

// Only items with owner 0 are counted. While the weapons tab is shown, selectedItem becomes the
// free weapon whose position among free weapons equals the tab's cursor. The check runs before the
// increment, so cursor 2 picks the third free weapon. A cursor past the last weapon leaves
// selectedItem at 0, the placeholder.
void CountFreeBagItemsByKind(ItemStore& store) {
  const bool weaponsTabShown = g_PrepScene.bagTab == 0;
  const int32_t weaponsCursor = g_PrepScene.tabCursors[0].position;
  std::fill(std::begin(store.tabCounts), std::end(store.tabCounts), 0);
  if (weaponsTabShown) store.selectedItem = 0;
  for (size_t i = 1; i < store.partyItems.size(); ++i) {
    const Item& item = *store.partyItems[i];
    if (item.owner != 0) continue;
    const int32_t tab = BagTabOfKind(item.kind);
    if (tab == 0 && weaponsTabShown && store.tabCounts[0] == weaponsCursor) {
      store.selectedItem = item.partyIndex;
    }
    if (tab >= 0) ++store.tabCounts[tab];
  }
}

const std::vector<int32_t>& PartyItemIds() {
  // Built once on the first call, in table order, and kept for the program's life, so the returned
  // reference never goes stale.
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> v;
    for (const ItemRow& row : kPartyItems) v.push_back(row.requestId);
    return v;
  }();
  return ids;
}

const std::vector<int32_t>& EnemyItemRequestIds() {
  // These are request ids, so 0 appears even though no enemy item stores id 0.
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> v;
    for (const ItemRow& row : kEnemyItems) v.push_back(row.requestId);
    return v;
  }();
  return ids;
}
