// The item screen: exchange, deposit, receive, deposit-all and the bag
// lists, as tables of pressed-button words run through its update; after
// every row the items, inventories, equipped values and bag counters must
// still agree with each other.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "battle/items/item.h"
#include "prep_fixture.h"

namespace {

constexpr ButtonMask U = kButtonUp, N = kButtonDown, L = kButtonLeft, R = kButtonRight,
                     D = kButtonDecide, C = kButtonCancel;

using Inventory = std::array<int32_t, 5>;

// How the items lie before a row runs. Every set-up starts from a new
// game's items: 1 dagger and 2 trap (character 0), 3 bow (character 1),
// 4 staff (character 6).
enum class Items {
  kBag,       // and in the bag: 5 iron sword, 6 spear, 7 fire ball, 8 ribbon
  kEmptyBag,  // and nothing in the bag
  kFull,      // as kBag, then characters 0 and 1 carry five items each
};

class ItemScreen : public PrepTest {
 protected:
  void SetUp() override {
    PrepTest::SetUp();
    g_PrepScene.mode = PREP_ITEMS;
  }

  // A fresh roster and store, the items as the set-up says, and the item
  // screen open on its unit choice.
  void Prepare(Items items) {
    ResetBattleGlobals();
    CreatePlayerParty();
    g_PrepScene.mode = PREP_ITEMS;
    SetupStartingItems();
    if (items == Items::kEmptyBag) return;
    for (int32_t id : {10, 55, 40, 60}) AddPartyItem(id);
    if (items != Items::kFull) return;
    for (int32_t id : {11, 15, 20}) Player(0).AddItem(AddPartyItem(id));  // 9, 10, 11
    for (int32_t id : {21, 25, 26, 50}) Player(1).AddItem(AddPartyItem(id));  // 12-15
  }

  void Press(const std::vector<ButtonMask>& keys) {
    for (ButtonMask k : keys) Frame(k, UpdateItemScreen);
  }

  Inventory Inv(int32_t id) {
    Inventory inv;
    std::copy(std::begin(Player(id).inventory), std::end(Player(id).inventory), inv.begin());
    return inv;
  }

  // Items, inventories, equipped values and the bag counters agree.
  void CheckItemsAgree() {
    const int32_t count = g_ItemStore.partyCount;
    std::vector<int32_t> holder(static_cast<size_t>(count), -1);
    for (CPlayerCharacter* p : g_BattleField.players) {
      for (int32_t index : p->inventory) {
        if (index == 0) continue;
        ASSERT_GT(index, 0);
        ASSERT_LT(index, count);
        EXPECT_EQ(holder[static_cast<size_t>(index)], -1) << "item " << index << " carried twice";
        holder[static_cast<size_t>(index)] = p->id;
      }
      const bool equippedCarried = std::find(std::begin(p->inventory), std::end(p->inventory),
                                             p->equipped) != std::end(p->inventory);
      EXPECT_TRUE(p->equipped == 0 || equippedCarried)
          << p->id << " has item " << p->equipped << " equipped without carrying it";
    }
    int32_t inBag = 0;
    for (int32_t i = 1; i < count; ++i) {
      const int32_t owner = g_ItemStore.partyItems[static_cast<size_t>(i)]->owner;
      EXPECT_EQ(owner, holder[static_cast<size_t>(i)] + 1) << "owner of item " << i;
      if (holder[static_cast<size_t>(i)] < 0) ++inBag;
    }
    const int32_t tab = g_PrepScene.bagTab;
    g_PrepScene.bagTab = 0;
    CountFreeBagItemsByKind(g_ItemStore);
    g_PrepScene.bagTab = tab;
    int32_t counted = 0;
    for (int32_t c : g_ItemStore.tabCounts) counted += c;
    EXPECT_EQ(counted, inBag);
  }
};

struct MoveCase {
  const char* what;
  Items items;
  int32_t unit;
  std::vector<ButtonMask> keys;  // from the unit choice (mode 0)
  Inventory unitInv, otherInv;   // the unit's and character 1's (or 0's for unit 1) afterwards
  int32_t unitEquipped, otherEquipped;
  int32_t mode;
};

TEST_F(ItemScreen, ItemMovesKeepItemsInventoriesAndBagInAgreement) {
  const MoveCase cases[] = {
      // Exchange: menu entry 0, partner 1, then the unit's slot, the partner's slot.
      {"exchange two carried items", Items::kBag, 0, {D, D, D, D, D},
       {3, 2, 0, 0, 0}, {1, 0, 0, 0, 0}, 3, 1, ITEM_CHOOSE_OWN_SLOT},
      {"exchange into the partner's empty slot", Items::kBag, 0, {D, D, D, N, D, N, D},
       {1, 0, 0, 0, 0}, {3, 2, 0, 0, 0}, 0, 2, ITEM_CHOOSE_OWN_SLOT},
      {"exchange from an empty slot takes the partner's item", Items::kBag, 0, {D, D, D, U, D, D},
       {1, 2, 3, 0, 0}, {0, 0, 0, 0, 0}, 3, 0, ITEM_CHOOSE_OWN_SLOT},
      {"exchange between full inventories swaps the last slots", Items::kFull, 0,
       {D, D, D, U, D, U, D}, {1, 2, 9, 10, 15}, {3, 12, 13, 14, 11}, 15, 11, ITEM_CHOOSE_OWN_SLOT},
      {"exchange cancelled at the partner's slot", Items::kBag, 0, {D, D, D, D, C},
       {1, 2, 0, 0, 0}, {3, 0, 0, 0, 0}, 1, 3, ITEM_CHOOSE_OWN_SLOT},
      // Deposit: menu entry 1.
      {"deposit the first item", Items::kBag, 0, {D, N, D, D},
       {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, 2, 3, ITEM_DEPOSIT},
      {"deposit the second item", Items::kBag, 0, {D, N, D, N, D},
       {1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, 1, 3, ITEM_DEPOSIT},
      {"deposit with nothing carried", Items::kBag, 2, {D, N, D, U, D, N, D},
       {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, 0, 3, ITEM_DEPOSIT},
      // Receive: menu entry 2.
      {"receive the first bag weapon", Items::kBag, 1, {D, N, N, D, D},
       {3, 5, 0, 0, 0}, {1, 2, 0, 0, 0}, 3, 1, ITEM_RECEIVE},
      {"receive the weapon under the moved cursor", Items::kBag, 1, {D, N, N, D, N, D},
       {3, 6, 0, 0, 0}, {1, 2, 0, 0, 0}, 3, 1, ITEM_RECEIVE},
      {"receive on the magic tab gives nothing", Items::kBag, 1, {D, N, N, D, R, D},
       {3, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, 3, 1, ITEM_RECEIVE},
      {"receive with no weapon in the bag", Items::kEmptyBag, 1, {D, N, N, D, D},
       {3, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, 3, 1, ITEM_RECEIVE},
      {"receive into a full inventory leaves at once", Items::kFull, 0, {D, N, N, D, D},
       {1, 2, 9, 10, 11}, {3, 12, 13, 14, 15}, 1, 3, ITEM_MENU},
      // Deposit all: menu entry 5, acting on its first frame.
      {"deposit all, equipped weapon included", Items::kBag, 0, {D, U, U, D, 0},
       {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, 0, 3, ITEM_MENU},
      {"deposit all with nothing carried", Items::kBag, 2, {D, U, U, D, 0},
       {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, 0, 3, ITEM_MENU},
      // Use and sort: a cursor and cancel, nothing else.
      {"use changes nothing", Items::kBag, 0, {D, N, N, N, D, N, D, C},
       {1, 2, 0, 0, 0}, {3, 0, 0, 0, 0}, 1, 3, ITEM_MENU},
      {"sort changes nothing", Items::kBag, 0, {D, U, U, U, D, D, C},
       {1, 2, 0, 0, 0}, {3, 0, 0, 0, 0}, 1, 3, ITEM_MENU},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(c.items);
    g_PrepScene.unitCursor = c.unit;
    Press(c.keys);
    const int32_t other = c.unit == 1 ? 0 : 1;
    EXPECT_EQ(Inv(c.unit), c.unitInv);
    EXPECT_EQ(Inv(other), c.otherInv);
    EXPECT_EQ(Player(c.unit).equipped, c.unitEquipped);
    EXPECT_EQ(Player(other).equipped, c.otherEquipped);
    EXPECT_EQ(g_PrepScene.itemMode, c.mode);
    CheckItemsAgree();
  }
}

struct CursorCase {
  const char* what;
  Items items;
  int32_t unit;
  std::vector<ButtonMask> keys;
  int32_t partnerCursor, itemCursor, partnerItemCursor;
};

// Where the exchange's cursors can go.
TEST_F(ItemScreen, ExchangeCursorsSkipTheUnitAndCoverOneEmptySlot) {
  const CursorCase cases[] = {
      {"unit 0: the partner starts at 1", Items::kBag, 0, {D, D}, 1, 0, 0},
      {"unit 0: up from 1 passes over 0", Items::kBag, 0, {D, D, U}, 13, 0, 0},
      {"unit 0: down from 13 passes over 0", Items::kBag, 0, {D, D, U, N}, 1, 0, 0},
      {"unit 5: down from 4 passes over 5", Items::kBag, 5, {D, D, N, N, N, N, N}, 6, 0, 0},
      {"unit 13: down from 12 wraps past it", Items::kBag, 13, {D, D, U, N}, 0, 0, 0},
      {"two items: the slot cursor wraps up to the empty third", Items::kBag, 0, {D, D, D, U}, 1, 2, 0},
      {"two items: down from the empty third wraps", Items::kBag, 0, {D, D, D, U, N}, 1, 0, 0},
      {"five items: up gives slot 4, no empty slot", Items::kFull, 0, {D, D, D, U}, 1, 4, 0},
      {"the partner's cursor covers its two items and one empty slot", Items::kBag, 1, {D, D, D, D, U}, 0, 0, 2},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(c.items);
    g_PrepScene.unitCursor = c.unit;
    Press(c.keys);
    EXPECT_EQ(g_PrepScene.partnerCursor, c.partnerCursor);
    EXPECT_EQ(g_PrepScene.itemCursor, c.itemCursor);
    EXPECT_EQ(g_PrepScene.partnerItemCursor, c.partnerItemCursor);
    CheckItemsAgree();
  }
}

TEST_F(ItemScreen, UnitChoiceWrapsAndCancelLeavesForTheMenu) {
  Prepare(Items::kBag);
  Press({U});
  EXPECT_EQ(g_PrepScene.unitCursor, 13);
  Press({N});
  EXPECT_EQ(g_PrepScene.unitCursor, 0);
  Press({D, C});
  EXPECT_EQ(g_PrepScene.itemMode, ITEM_CHOOSE_UNIT);
  Press({C});
  EXPECT_EQ(g_PrepScene.mode, PREP_MENU);
  // Decide and cancel on one frame: the screen is left, the next visit
  // resumes in the item menu.
  g_PrepScene.mode = PREP_ITEMS;
  Press({D | C});
  EXPECT_EQ(g_PrepScene.mode, PREP_MENU);
  EXPECT_EQ(g_PrepScene.itemMode, ITEM_MENU);
}

struct ScrollCase {
  const char* what;
  int32_t tab;
  int32_t count;
  std::vector<ButtonMask> keys;
  int32_t position, row, top;
};

// A bag list over its tab's count: after each row the highlighted row lies
// on the cursor's position and stays within the eight rows shown.
TEST_F(ItemScreen, BagListScrollsWithinItsTab) {
  const std::vector<ButtonMask> down6(6, N), down7(7, N), down9(9, N), down12(12, N);
  std::vector<ButtonMask> downUp = down9;
  downUp.push_back(U);
  std::vector<ButtonMask> downAllUp = down9;
  downAllUp.insert(downAllUp.end(), 9, U);
  const ScrollCase cases[] = {
      {"six steps stay on the first page", 0, 10, down6, 6, 6, 1},
      {"the seventh step scrolls", 0, 10, down7, 7, 6, 2},
      {"the last position takes the last row", 0, 10, down9, 9, 7, 3},
      {"steps past the end stay on it", 0, 10, down12, 9, 7, 3},
      {"one step back from the end", 0, 10, downUp, 8, 6, 3},
      {"all the way back", 0, 10, downAllUp, 0, 0, 1},
      {"a short list", 1, 3, down6, 2, 2, 1},
      {"exactly eight", 1, 8, down9, 7, 7, 1},
      {"tabs 2 to 5 do not move", 2, 10, down6, 0, 0, 1},
      {"empty tab: a step down goes above the list", 0, 0, {N}, -1, -1, 1},
      {"empty tab: a step up comes back", 0, 0, {N, U}, 0, 0, 1},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.what);
    InitPrepScene();
    ResetBagList();
    g_PrepScene.bagTab = c.tab;
    g_ItemStore.tabCounts[c.tab] = c.count;
    for (ButtonMask k : c.keys) {
      Frame(k, ScrollBagList);
      const BagTabCursor& cur = g_PrepScene.tabCursors[c.tab];
      const int32_t top = g_PrepScene.tabTop[c.tab];
      if (c.count > 0) {
        EXPECT_EQ(top - 1 + cur.row, cur.position);
        EXPECT_GE(cur.row, 0);
        EXPECT_LE(cur.row, 7);
        EXPECT_GE(top, 1);
        EXPECT_LE(top, std::max(1, c.count - 7));
      }
    }
    EXPECT_EQ(g_PrepScene.tabCursors[c.tab].position, c.position);
    EXPECT_EQ(g_PrepScene.tabCursors[c.tab].row, c.row);
    EXPECT_EQ(g_PrepScene.tabTop[c.tab], c.top);
  }
}

TEST_F(ItemScreen, HeldKeyRepeatsAfterTenFramesEveryFourth) {
  ResetBagList();
  g_ItemStore.tabCounts[0] = 40;
  std::vector<int32_t> stepFrames;
  for (int32_t f = 0; f < 26; ++f) {
    const int32_t before = g_PrepScene.tabCursors[0].position;
    // Pressed on frame 0, held from frame 1 on.
    InputMasks = f == 0 ? InputMaskWords{N, 0, static_cast<ButtonMask>(~N)}
                        : InputMaskWords{0, N, static_cast<ButtonMask>(~N)};
    ScrollBagList();
    if (g_PrepScene.tabCursors[0].position != before) stepFrames.push_back(f);
  }
  // Steps on the press, then on held frames whose count is 12, 16, 20, 24.
  EXPECT_EQ(stepFrames, (std::vector<int32_t>{0, 13, 17, 21, 25}));
  // Both keys up resets the count; a key still down keeps it.
  InputMasks = InputMaskWords{0, 0, static_cast<ButtonMask>(~N)};
  ScrollBagList();
  EXPECT_EQ(g_PrepScene.holdCounter, 25);
  InputMasks = InputMaskWords{0, 0, 0xFFFF};
  ScrollBagList();
  EXPECT_EQ(g_PrepScene.holdCounter, 0);
  InputMasks = InputMaskWords{0, 0, 0};
}

TEST_F(ItemScreen, TabsWrapBothWays) {
  ResetBagList();
  Frame(L, ScrollBagList);
  EXPECT_EQ(g_PrepScene.bagTab, 5);
  Frame(R, ScrollBagList);
  EXPECT_EQ(g_PrepScene.bagTab, 0);
  g_PrepScene.bagTab = 5;
  Frame(R, ScrollBagList);
  EXPECT_EQ(g_PrepScene.bagTab, 0);
}

// The deposit list shows only the bag's items of the tab, sliding in from
// the bottom edge and resting on its fourteenth frame.
TEST_F(ItemScreen, BagTransferListSlidesInAndShowsOnlyTheBag) {
  Prepare(Items::kBag);
  ResetBagTransferList();
  g_PrepScene.itemMode = ITEM_DEPOSIT;
  std::vector<float> ys;
  std::vector<std::string> last;
  for (int32_t f = 0; f < 14; ++f) {
    last = Record(DrawBagTransferList);
    ys.push_back(g_PrepScene.listY);
  }
  EXPECT_EQ(ys[12], 395.0f);
  EXPECT_EQ(ys[13], 380.0f);
  EXPECT_EQ(g_PrepScene.listAlpha, 255);
  std::vector<std::string> names;
  for (const std::string& l : last) {
    if (l[0] == 'T') names.push_back(l);
  }
  // Weapons tab: the iron sword and the spear; the carried dagger and bow
  // are not in the bag. Rows start 25 above the panel's first line.
  const std::vector<std::string> expected = {
      "T'" + g_ItemStore.partyItems[5]->name + "' (645,433) z32767 FFFFFFFF",
      "T'" + g_ItemStore.partyItems[6]->name + "' (645,458) z32767 FFFFFFFF",
  };
  EXPECT_EQ(names, expected);
  // The deposit list has no highlight; the panel is opaque now.
  EXPECT_EQ(std::count_if(last.begin(), last.end(),
                          [](const std::string& l) { return l.rfind("Q17 (1966,0,", 0) == 0; }),
            0);
  EXPECT_NE(std::find(last.begin(), last.end(),
                      "Q17 (800,720,520,340)->(560,380,520,340) z32772 FFFFFFFF"),
            last.end());
}

// What the item screen draws in each mode: the pointers and highlights on
// their rows (the item menu's first entry sits above the bag's heading), the
// partner's side only while exchanging, the menu labels otherwise, the
// unit's slot pointer blinking while the partner's slot is chosen, the bag
// lists, and the title over everything.
TEST_F(ItemScreen, DrawsItsPiecesByMode) {
  const std::string pointer = "Q17 (1966,0,52,34)->";
  const std::string highlight = "Q17 (1766,319,153,32)->";
  const std::string unitPointer = pointer + "(214,110,52,34)";
  const std::string partnerPointer = pointer + "(214,146,52,34)";
  const std::string partnerHighlight = highlight + "(260,153,153,32)";
  const std::string menuPointer0 = pointer + "(771,49,52,34)";
  const std::string menuPointer3 = pointer + "(771,193,52,34)";
  const std::string menuHighlight0 = highlight + "(820,58,153,32)";
  const std::string menuHighlight3 = highlight + "(820,202,153,32)";
  const std::string partnerPanel = "Q17 (340,1149,330,400)->(775,0,330,400)";
  const std::string arrow = "Q17 (1966,86,56,30)->(806,300,56,30)";
  const std::string ownSlotPointer = pointer + "(544,245,52,34)";
  const std::string partnerSlotPointer = pointer + "(834,245,52,34)";
  const std::string filledSlotPointer = pointer + "(545,249,52,34)";
  const std::string bagPanel = "Q17 (800,720,520,340)->(560,";
  const std::string bagHighlight = pointer + "(584,420,52,34)";
  const std::string firstLabel = "' (845,60) z32767 FFFFFFFF";
  const std::string unitFirstItem = "' (615,254) z32767 FFFFFFFF";
  const std::string partnerFirstItem = "' (905,254) z32767 FFFFFFFF";
  const std::string title = "Q17 (0,1086,340,110)->(165,9,340,110) z32772 FFFFFFFF";
  struct DrawCase {
    const char* what;
    int32_t mode, menuCursor, frame;
    std::vector<std::string> drawn, notDrawn;
  } cases[] = {
      {"unit choice", ITEM_CHOOSE_UNIT, 0, 1,
       {unitPointer, menuHighlight0, firstLabel, unitFirstItem},
       {menuPointer0, partnerPanel, arrow, partnerFirstItem, bagPanel}},
      {"item menu on its first entry", ITEM_MENU, 0, 1, {menuPointer0, menuHighlight0},
       {unitPointer, menuPointer3}},
      {"item menu below the heading", ITEM_MENU, 3, 1, {menuPointer3, menuHighlight3},
       {menuPointer0, menuHighlight0}},
      {"partner choice", ITEM_CHOOSE_PARTNER, 0, 1,
       {partnerPointer, partnerHighlight, partnerPanel, arrow, partnerFirstItem},
       {unitPointer, firstLabel, ownSlotPointer, menuPointer0}},
      {"own slot", ITEM_CHOOSE_OWN_SLOT, 0, 1, {ownSlotPointer, partnerPanel},
       {partnerSlotPointer}},
      {"partner's slot on a frame that shows the own slot", ITEM_CHOOSE_PARTNER_SLOT, 0, 3,
       {ownSlotPointer, partnerSlotPointer}, {firstLabel}},
      {"partner's slot on a frame that hides it", ITEM_CHOOSE_PARTNER_SLOT, 0, 4,
       {partnerSlotPointer}, {ownSlotPointer}},
      {"deposit", ITEM_DEPOSIT, 1, 1, {filledSlotPointer, bagPanel, firstLabel},
       {bagHighlight, partnerPanel}},
      {"receive", ITEM_RECEIVE, 2, 1, {bagPanel, bagHighlight}, {filledSlotPointer}},
      {"use", ITEM_USE, 3, 1, {filledSlotPointer}, {bagPanel}},
      {"bag list", ITEM_BAG_LIST, 6, 1, {bagPanel, bagHighlight}, {filledSlotPointer}},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(Items::kBag);
    ResetBagList();
    g_PrepScene.unitCursor = 0;
    g_PrepScene.partnerCursor = 1;
    g_PrepScene.itemMode = c.mode;
    g_PrepScene.itemMenuCursor = c.menuCursor;
    g_PrepScene.frameCounter = c.frame;
    const std::vector<std::string> lines = Record(DrawItemScreen);
    auto has = [&](const std::string& piece) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(piece) != std::string::npos;
      });
    };
    for (const std::string& piece : c.drawn) EXPECT_TRUE(has(piece)) << piece;
    for (const std::string& piece : c.notDrawn) EXPECT_FALSE(has(piece)) << piece;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), title);
  }
}

}  // namespace
