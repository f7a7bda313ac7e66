// The stage file of the data set: written in the older msgpack type set with
// the element types the reader expects, read by the game's stage reader, and
// laid out as a fair first battle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/sprite_table.h"
#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "data_set.h"

namespace {

// A msgpack value as the bytes encode it.
struct Node {
  char type = '?';  // i integer, f float, r raw, a array, m map, n nil, b boolean
  // First byte of the value, kept only for failure messages.
  uint8_t lead = 0;
  // Set only for integers; floats, raws and containers leave it 0.
  int64_t value = 0;
  // Array elements in order, or map keys and values interleaved, with keys at even indices.
  std::vector<Node> items;
};

// Decodes one value, refusing every byte outside the older type set
// (str 8, bin, ext and the unused 0xc1).
class OldMsgpack {
 public:
  // Keeps a reference, so the byte vector must outlive the reader.
  OldMsgpack(const std::vector<uint8_t>& b) : b_(b) {}
  // Reads one value at pos_, recursing into arrays and maps, and leaves pos_ just past it. The
  // fixed-size forms are tested first: 0x00–0x7f positive int, 0xe0–0xff negative int, 0x90–0x9f
  // array, 0x80–0x8f map and 0xa0–0xbf raw, each with its count in the low bits, so 0x93 is a
  // three-element array.
  Node Read() {
    Node n;
    const uint8_t c = Byte();
    n.lead = c;
    if (c <= 0x7f) return Int(n, c);
    // The lead byte itself is the value, sign-extended through int8_t, so 0xff reads as -1.
    if (c >= 0xe0) return Int(n, int8_t(c));
    if ((c & 0xf0) == 0x90) return Array(n, c & 0x0f);
    if ((c & 0xf0) == 0x80) return Map(n, c & 0x0f);
    if ((c & 0xe0) == 0xa0) return Raw(n, c & 0x1f);
    switch (c) {
      case 0xc0: n.type = 'n'; return n;
      case 0xc2: case 0xc3: n.type = 'b'; return n;
      // Floats are only skipped; their value stays 0.
      case 0xca: n.type = 'f'; Skip(4); return n;
      case 0xcb: n.type = 'f'; Skip(8); return n;
      case 0xcc: return Int(n, int64_t(Big(1)));
      case 0xcd: return Int(n, int64_t(Big(2)));
      case 0xce: return Int(n, int64_t(Big(4)));
      case 0xcf: return Int(n, int64_t(Big(8)));
      // Signed forms reinterpret the big-endian bits through the narrower signed type, so d0 ff
      // reads as -1.
      case 0xd0: return Int(n, int8_t(Big(1)));
      case 0xd1: return Int(n, int16_t(Big(2)));
      case 0xd2: return Int(n, int32_t(Big(4)));
      case 0xd3: return Int(n, int64_t(Big(8)));
      case 0xda: return Raw(n, Big(2));
      case 0xdb: return Raw(n, Big(4));
      case 0xdc: return Array(n, Big(2));
      case 0xdd: return Array(n, Big(4));
      case 0xde: return Map(n, Big(2));
      case 0xdf: return Map(n, Big(4));
    }
    // pos_ has already moved past the lead byte, so pos_ - 1 is the offset of the refused byte.
    throw std::runtime_error("byte 0x" + Hex(c) + " at " + std::to_string(pos_ - 1) + " is outside the older type set");
  }
  size_t pos() const { return pos_; }

 private:
  static std::string Hex(uint8_t c) {
    char t[3];
    std::snprintf(t, sizeof t, "%02x", c);
    return t;
  }
  uint8_t Byte() {
    if (pos_ >= b_.size()) throw std::runtime_error("file ends inside a value");
    return b_[pos_++];
  }
  // Big-endian: the bytes 01 02 give 0x0102, which is 258.
  uint64_t Big(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  void Skip(uint64_t n) {
    // Compares against the bytes left rather than adding n to pos_, so a huge declared length
    // cannot overflow the sum.
    if (n > b_.size() - pos_) throw std::runtime_error("file ends inside a value");
    pos_ += size_t(n);
  }
  Node Int(Node n, int64_t v) {
    n.type = 'i';
    n.value = v;
    return n;
  }
  Node Raw(Node n, uint64_t len) {
    n.type = 'r';
    Skip(len);
    return n;
  }
  Node Array(Node n, uint64_t count) {
    n.type = 'a';
    for (uint64_t i = 0; i < count; ++i) n.items.push_back(Read());
    return n;
  }
  Node Map(Node n, uint64_t count) {
    n.type = 'm';
    // A map of count pairs holds 2 * count nodes.
    for (uint64_t i = 0; i < 2 * count; ++i) n.items.push_back(Read());
    return n;
  }
  const std::vector<uint8_t>& b_;
  size_t pos_ = 0;
};

class DataStage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dataset::OpenDataPack()) GTEST_SKIP() << "data.bin has not been built";
    ASSERT_TRUE(dataset::Load("stage/0_0.kvb", bytes_));
  }
  std::vector<uint8_t> bytes_;
};

// The record must be an array whose element type letters match types one for one, and its integers
// must fit in 32 bits. The ASSERTs return only from this helper, so the caller keeps running after
// a mismatch.
void ExpectTypes(const Node& record, const std::string& types, const std::string& what) {
  ASSERT_EQ(record.type, 'a') << what << " is not an array";
  ASSERT_EQ(record.items.size(), types.size()) << what;
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(record.items[i].type, types[i]) << what << " element " << i << " (lead byte 0x" << std::hex
                                              << int(record.items[i].lead) << ")";
    if (record.items[i].type == 'i') {
      EXPECT_GE(record.items[i].value, INT32_MIN) << what << " element " << i;
      EXPECT_LE(record.items[i].value, INT32_MAX) << what << " element " << i;
    }
  }
}

TEST_F(DataStage, UsesOnlyTheOlderTypeSetWithTheReadersElementTypes) {
  OldMsgpack reader(bytes_);
  Node root;
  // A byte outside the accepted set or a value cut off by the end of the file throws and fails
  // here.
  ASSERT_NO_THROW(root = reader.Read());
  // The root value must use up every byte.
  EXPECT_EQ(reader.pos(), bytes_.size()) << "bytes after the root";
  // Root layout: array of maps, integer, raw, raw, integer.
  ExpectTypes(root, "airri", "stage");
  ASSERT_FALSE(root.items.empty());
  for (const Node& map : root.items[0].items) {
    ExpectTypes(map, "riiiiairaiiii", "map");
    // A wrong-length map has already failed in ExpectTypes; this guard keeps the indexes 5 and 8
    // below in range.
    if (map.items.size() != 13) continue;
    // Element 5 holds the tiles, each a one-integer array; element 8 holds the objects, each nine
    // integers, four floats and five integers.
    for (const Node& tile : map.items[5].items) ExpectTypes(tile, "i", "tile");
    for (const Node& object : map.items[8].items) ExpectTypes(object, "iiiiiiiiiffffiiiii", "object");
  }
}

// The same bytes through the game's reader, opened the way battle start opens them.
TEST_F(DataStage, ReadsThroughTheGamesStageReader) {
  CStageInfo info;
  // LoadStageFile opens the stage on its own, from the pack that SetUp opened.
  ASSERT_TRUE(LoadStageFile(info));
  ASSERT_FALSE(info.model.maps.empty());
  // The stage's two texts are UTF-8 and convert to code page 932.
  EXPECT_FALSE(info.model.text2Ansi.empty());
}

struct Cell {
  int x, y;
  // Orders by x, then by y, so cells can key std::set and std::map: (1,9) comes before (2,0).
  bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
};

TEST_F(DataStage, MakesAFairFirstBattle) {
  CStageModel model;
  ParseStageBytes(bytes_.data(), bytes_.size(), model);
  const CMapModel* map = nullptr;
  for (const CMapModel& m : model.maps)
    if (m.selector == 0) { map = &m; break; }
  ASSERT_NE(map, nullptr) << "no map with selector 0";
  // The camera's scroll range is empty below 13 x 6 cells; the grids hold 100 x 100.
  EXPECT_GE(map->width, 13);
  EXPECT_GE(map->height, 6);
  EXPECT_LE(map->width, 100);
  EXPECT_LE(map->height, 100);
  // Any imageId other than 0 or 1 fails.
  EXPECT_TRUE(map->imageId == 0 || map->imageId == 1) << "only map01.png exists";

  const std::set<int> weapons = {1, 5, 10, 15, 20, 25, 30, 35, 50, 100};  // enemy item request ids
  const std::set<int> magicUsers = {4, 5, 6, 20, 21, 22};                 // no strength of their own
  const std::set<int> magicWeapons = {10, 35};
  std::map<Cell, int> occupied;
  std::set<Cell> walls;
  std::set<int> starts, families, aiTypes, trapKinds;
  std::vector<Cell> enemies, players;
  // Kinds 1–99 are enemies, 100 walls, 140 and 141 traps, and 200–213 start cells for character
  // kind - 200; any other kind fails.
  for (const CObjectChip& o : map->objects) {
    SCOPED_TRACE("object kind " + std::to_string(o.kind) + " at " + std::to_string(o.x) + "," + std::to_string(o.y));
    ASSERT_TRUE(o.x >= 0 && o.y >= 0 && o.x < map->width && o.y < map->height);
    // Checked before the insert, so a second object on the same cell is caught.
    EXPECT_EQ(occupied.count({o.x, o.y}), 0u) << "two objects share a cell";
    occupied[{o.x, o.y}] = o.kind;
    if (o.kind >= 1 && o.kind <= 99) {
      // Kind 19 and kinds 32–99 fall inside the enemy range but are rejected here.
      EXPECT_TRUE((o.kind >= 1 && o.kind <= 18) || (o.kind >= 20 && o.kind <= 31)) << "no such enemy type";
      // Kinds 1–18 count as family 1 and kinds 20–31 as family 2.
      families.insert(o.kind <= 18 ? 1 : 2);
      aiTypes.insert(o.aiType);
      EXPECT_TRUE(weapons.count(o.itemId1)) << "first weapon " << o.itemId1;
      EXPECT_TRUE(o.itemId2 == 0 || weapons.count(o.itemId2)) << "second weapon " << o.itemId2;
      if (magicUsers.count(o.kind)) {
        // A kind in magicUsers must carry item 10 or 35 as its first weapon.
        EXPECT_TRUE(magicWeapons.count(o.itemId1)) << "a caster without magic";
      }
      enemies.push_back({o.x, o.y});
    } else if (o.kind == 100) {
      walls.insert({o.x, o.y});
    } else if (o.kind == 140 || o.kind == 141) {
      trapKinds.insert(o.kind);
    } else if (o.kind >= 200 && o.kind <= 213) {
      // Kind 206, for example, is the start cell of character 6.
      starts.insert(o.kind - 200);
      players.push_back({o.x, o.y});
    } else {
      ADD_FAILURE() << "a kind that places nothing";
    }
  }
  EXPECT_EQ(starts, (std::set<int>{0, 1, 6})) << "start cells for the new game's party";
  EXPECT_EQ(families, (std::set<int>{1, 2})) << "enemies of both families";
  EXPECT_EQ(aiTypes, (std::set<int>{0, 1})) << "both AI types";
  EXPECT_EQ(trapKinds, (std::set<int>{140, 141})) << "a bear trap and a pitfall";
  EXPECT_FALSE(walls.empty());
  // Three start cells allow at most nine enemies.
  EXPECT_LE(enemies.size(), 3 * players.size()) << "too many enemies for three units";

  // Every enemy can be reached on foot from the party's start.
  std::set<Cell> seen(players.begin(), players.end());
  // Breadth-first search from all start cells at once; only walls block movement, so cells holding
  // enemies or traps count as passable.
  std::deque<Cell> open(players.begin(), players.end());
  while (!open.empty()) {
    Cell c = open.front();
    open.pop_front();
    for (Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
      Cell n{c.x + d.x, c.y + d.y};
      // Neighbours outside the map are dropped.
      if (n.x < 0 || n.y < 0 || n.x >= map->width || n.y >= map->height) continue;
      if (walls.count(n) || seen.count(n)) continue;
      seen.insert(n);
      open.push_back(n);
    }
  }
  // An enemy cell the search never reached is walled off from the party.
  for (Cell e : enemies) EXPECT_TRUE(seen.count(e)) << "enemy at " << e.x << "," << e.y << " is walled off";
}

// The game's own set-up on this stage: the map bounds, every enemy armed with
// a weapon of the enemy item table, and the new game's party on its start cells.
TEST_F(DataStage, SetsUpTheBattleANewGameStarts) {
  CStageModel model;
  ParseStageBytes(bytes_.data(), bytes_.size(), model);
  // Uses the first map, not the selector search above; at() throws when there are no maps.
  const CMapModel& map = model.maps.at(0);
  // The sprite table is sized before it is resized and the party is created; stage units and items
  // are then cleared so that LoadStage fills g_BattleField and g_ItemStore from this stage alone.
  SpriteSlotCount = kSpriteSlotCount;
  ResizeSpriteTable();
  CreatePlayerParty();
  FreeStageUnits(g_BattleField);
  ClearItems(g_ItemStore);
  LoadStage();
  // maxX is the last column index, so a map 20 cells wide gives 19.
  EXPECT_EQ(MapBounds.maxX, map.width - 1);
  EXPECT_EQ(MapBounds.maxY, map.height - 1);
  size_t enemies = 0;
  for (const CObjectChip& o : map.objects) {
    if (o.kind >= 200) {
      // Start kind 200 + k places player k; at() throws when there is no such player.
      const CPlayerCharacter* p = g_BattleField.players.at(size_t(o.kind - 200));
      EXPECT_EQ(p->cellX, o.x) << "character " << o.kind - 200;
      EXPECT_EQ(p->cellY, o.y) << "character " << o.kind - 200;
    }
    enemies += (o.kind >= 1 && o.kind <= 99) ? 1 : 0;
  }
  ASSERT_EQ(g_BattleField.enemies.size(), enemies);
  for (const CEnemyCharacter* e : g_BattleField.enemies) {
    // The first inventory slot is an index into the enemy item table and must fall inside it.
    const int32_t item = e->inventory[0];
    ASSERT_GE(item, 0);
    ASSERT_LT(size_t(item), g_ItemStore.enemyItems.size());
    const Item& weapon = *g_ItemStore.enemyItems[size_t(item)];
    EXPECT_NE(weapon.name, "あいてむ") << "enemy " << e->listIndex << " holds an item outside the table";
    EXPECT_GT(weapon.attack, 0);
  }
  EXPECT_GE(g_BattleField.obstacles.size(), 1u);
  EXPECT_GE(g_BattleField.traps.size(), 2u);
  // These are globals, so the units, items and sprite table are released before the test ends.
  FreeStageUnits(g_BattleField);
  ClearItems(g_ItemStore);
  ReleaseSpriteTable();  // the map picture the stage loaded
}

}  // namespace
