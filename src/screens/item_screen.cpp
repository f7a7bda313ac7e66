// The item screen of the preparation screen and its bag lists.
#include "screens/item_screen.h"

#include <algorithm>
#include <utility>

#include "assets/font_table.h"
#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "input/input.h"
#include "screens/prep_scene.h"

namespace {

// The sprite slot that every quad on this screen draws from.
constexpr int32_t kPrepSheet = 17;
constexpr float kPanelZ = 32772;
constexpr float kTextZ = 32767;
constexpr uint32_t kBlack = 0xFF000000;
constexpr int32_t kSlots = 5;
// The y at which a sliding bag panel stops. From ResetBagTransferList's 720 it moves up 25 per
// frame and reaches 380 on the fourteenth frame, where 370 is clamped.
constexpr float kListRestY = 380;
// The fade-in ceiling. Alpha rises 25 per frame from 0: 250 becomes 275, which is clamped, so the
// panel is opaque on the eleventh frame.
constexpr int32_t kListOpaque = 255;

const LunaRect kPointer{1966, 0, 52, 34};
const LunaRect kHighlight{1766, 319, 153, 32};
const LunaRect kPortraitFrame{1320, 720, 194, 134};

int32_t PlayerCount() { return static_cast<int32_t>(g_BattleField.players.size()); }

// The player at an index of the battle field's list, or null.
CPlayerCharacter* PlayerAt(int32_t index) {
  // Callers test for null, so a cursor outside the player list draws and changes nothing.
  if (index < 0 || index >= PlayerCount()) return nullptr;
  return g_BattleField.players[static_cast<size_t>(index)];
}

CPlayerCharacter* Unit() { return PlayerAt(g_PrepScene.unitCursor); }
CPlayerCharacter* Partner() { return PlayerAt(g_PrepScene.partnerCursor); }

// Each bag tab keeps its own cursor and top row, chosen by bagTab; ScrollBagList keeps bagTab
// within 0 to kBagTabCount - 1.
BagTabCursor& TabCursor() { return g_PrepScene.tabCursors[g_PrepScene.bagTab]; }
int32_t& TabTop() { return g_PrepScene.tabTop[g_PrepScene.bagTab]; }

// Index 0 marks an empty slot, so the result is the number of nonzero slots; a null unit gives 0.
int32_t FilledSlots(const CPlayerCharacter* unit) {
  if (unit == nullptr) return 0;
  return static_cast<int32_t>(std::count_if(std::begin(unit->inventory), std::end(unit->inventory),
                                            [](int32_t index) { return index != 0; }));
}

// Down +1, up -1, then wrapped over 0 to last; with nothing to choose
// (last below 0) the cursor stays on 0.
void MoveWrapped(int32_t& cursor, int32_t last) {
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonDown) ++cursor;
  if (pressed & kButtonUp) --cursor;
  // The cursor is stepped before this check, so an empty range resets it to 0. Example: with last
  // 2, down from 2 gives 3, which wraps to 0.
  if (last < 0) {
    cursor = 0;
    return;
  }
  if (cursor > last) cursor = 0;
  if (cursor < 0) cursor = last;
}

// The slot cursors of the exchange cover the filled slots and one empty
// slot after them, at most slots 0 to 4.
void MoveExchangeSlotCursor(int32_t& cursor) {
  PrepScene& s = g_PrepScene;
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonDown) ++cursor;
  if (pressed & kButtonUp) --cursor;
  // Writes the capped count back to shared state, so with 5 filled slots the range is 0 to 4. With
  // 2 filled it is 0 to 2, which includes the first empty slot.
  s.itemCount = std::min(s.itemCount, kSlots - 1);
  if (cursor < 0) cursor = s.itemCount;
  if (cursor > s.itemCount) cursor = 0;
}

// The partner cursor passes over the chosen unit.
void MovePartnerCursor() {
  PrepScene& s = g_PrepScene;
  const ButtonMask pressed = InputMasks.pressed;
  const bool down = (pressed & kButtonDown) != 0;
  const bool up = (pressed & kButtonUp) != 0;
  // A step that lands on the chosen unit takes one more step.
  if (down && ++s.partnerCursor == s.unitCursor) ++s.partnerCursor;
  if (up && --s.partnerCursor == s.unitCursor) --s.partnerCursor;
  const int32_t n = PlayerCount();
  if (s.partnerCursor >= n) s.partnerCursor = 0;
  if (s.partnerCursor < 0) s.partnerCursor = n - 1;
  // The wrap can land on the unit again. Example: with 3 players and unit 0, down from 2 gives 3,
  // which wraps to 0 and then moves on to 1.
  if (down && s.partnerCursor == s.unitCursor) ++s.partnerCursor;
  if (up && s.partnerCursor == s.unitCursor) --s.partnerCursor;
}

bool SlotExists(int32_t slot) { return slot >= 0 && slot < kSlots; }

void SetOwner(int32_t index, int32_t owner) {
  // owner 0 means the bag, and a unit is stored as id + 1, so unit id 0 is never taken for the
  // bag.
  if (index == 0) return;  // the placeholder belongs to no one
  if (Item* item = PartyItemAt(index)) item->owner = owner;
}

// The two chosen slots change places; both inventories close their gaps and
// each unit takes up what now lies under its cursor. Each moved item's owner
// follows its new carrier.
void ExchangeItems(CPlayerCharacter& unit, CPlayerCharacter& partner) {
  const PrepScene& s = g_PrepScene;
  if (!SlotExists(s.itemCursor) || !SlotExists(s.partnerItemCursor)) return;
  int32_t& mine = unit.inventory[s.itemCursor];
  int32_t& theirs = partner.inventory[s.partnerItemCursor];
  // One side may be an empty slot; SetOwner skips index 0, so only real items change owner.
  std::swap(mine, theirs);
  SetOwner(mine, unit.id + 1);
  SetOwner(theirs, partner.id + 1);
  unit.CompactInventory();
  partner.CompactInventory();
  // Read after compaction, so this can be a different item from the one just moved, or 0 if the
  // slot is now empty.
  unit.equipped = unit.inventory[s.itemCursor];
  partner.equipped = partner.inventory[s.partnerItemCursor];
}

void DepositItem(CPlayerCharacter& unit, int32_t slot) {
  if (!SlotExists(slot)) return;
  int32_t& index = unit.inventory[slot];
  // An empty slot deposits nothing.
  if (index == 0) return;
  SetOwner(index, 0);
  index = 0;
  unit.CompactInventory();
}

// Every item goes into the bag at once. The unit then holds nothing, so it
// also has nothing equipped: an equipped item left in the bag could be
// handed to another unit and be wielded by two.
void DepositAllItems(CPlayerCharacter& unit) {
  for (int32_t& index : unit.inventory) {
    SetOwner(index, 0);
    index = 0;
  }
  // inventory[0] is 0 after the loop, so equipped becomes the empty index.
  unit.equipped = unit.inventory[0];
}

// The bag weapon under the weapons tab's cursor goes to the unit. Only the
// weapons tab has a chosen item, and a full inventory takes nothing.
void ReceiveItem(CPlayerCharacter& unit) {
  // A compacted inventory fills from slot 0, so a filled last slot means it is full.
  if (g_PrepScene.bagTab != 0 || unit.inventory[kSlots - 1] != 0) return;
  const int32_t index = g_ItemStore.selectedItem;
  if (index == 0) return;
  const Item* item = PartyItemAt(index);
  // owner 0 confirms the item is still in the bag and not carried by anyone.
  if (item != nullptr && item->owner == 0) unit.AddItem(index);
}

void UpdateChooseUnit() {
  PrepScene& s = g_PrepScene;
  // Decide opens the item menu for this unit; cancel leaves the item screen for the preparation
  // menu.
  MoveWrapped(s.unitCursor, PlayerCount() - 1);
  if (InputMasks.pressed & kButtonDecide) s.itemMode = ITEM_MENU;
  if (InputMasks.pressed & kButtonCancel) s.mode = PREP_MENU;
}

void UpdateChoosePartner() {
  PrepScene& s = g_PrepScene;
  // Decide starts the exchange with both slot cursors on slot 0.
  MovePartnerCursor();
  if (InputMasks.pressed & kButtonCancel) s.itemMode = ITEM_MENU;
  if (InputMasks.pressed & kButtonDecide) {
    s.itemMode = ITEM_CHOOSE_OWN_SLOT;
    s.itemCursor = 0;
    s.partnerItemCursor = 0;
  }
}

void UpdateChooseOwnSlot() {
  PrepScene& s = g_PrepScene;
  // The count must come first: MoveExchangeSlotCursor bounds the cursor by itemCount. Cancel is
  // checked last, so it wins if both keys are pressed.
  CountUnitItems();
  MoveExchangeSlotCursor(s.itemCursor);
  if (InputMasks.pressed & kButtonDecide) {
    s.itemMode = ITEM_CHOOSE_PARTNER_SLOT;
    s.partnerItemCursor = 0;
  }
  if (InputMasks.pressed & kButtonCancel) s.itemMode = ITEM_CHOOSE_PARTNER;
}

void UpdateChoosePartnerSlot() {
  PrepScene& s = g_PrepScene;
  // itemCount now holds the partner's count, which bounds the partner's slot cursor.
  CountPartnerItems();
  MoveExchangeSlotCursor(s.partnerItemCursor);
  if (InputMasks.pressed & kButtonDecide) {
    CPlayerCharacter* unit = Unit();
    CPlayerCharacter* partner = Partner();
    // After each swap the mode goes back to choosing the unit's slot, so several exchanges can be
    // made in a row.
    if (unit != nullptr && partner != nullptr && unit != partner) ExchangeItems(*unit, *partner);
    s.itemMode = ITEM_CHOOSE_OWN_SLOT;
  }
  if (InputMasks.pressed & kButtonCancel) s.itemMode = ITEM_CHOOSE_OWN_SLOT;
}

// Deposit (mode 5) and use (mode 7) move a cursor over the filled slots.
void MoveFilledSlotCursor() {
  // With no items last is -1, so the cursor stays on 0.
  CountUnitItems();
  MoveWrapped(g_PrepScene.itemCursor, g_PrepScene.itemCount - 1);
}

void UpdateDeposit() {
  // The bag counts are refreshed every frame for the bag panel drawn in this mode.
  CountFreeBagItemsByKind(g_ItemStore);
  MoveFilledSlotCursor();
  if (InputMasks.pressed & kButtonDecide) {
    // After a deposit the list is shorter. If the cursor was on the last item, the next frame's
    // wrap sends it to 0; for example, with 3 items and the cursor on 2, it moves to 0.
    if (CPlayerCharacter* unit = Unit()) DepositItem(*unit, g_PrepScene.itemCursor);
  }
}

void UpdateReceive() {
  PrepScene& s = g_PrepScene;
  CountFreeBagItemsByKind(g_ItemStore);
  ScrollBagList();
  CPlayerCharacter* unit = Unit();
  if (unit == nullptr) return;
  if (InputMasks.pressed & kButtonDecide) ReceiveItem(*unit);
  // A full inventory ends receiving and returns to the menu.
  if (unit->inventory[kSlots - 1] != 0) s.itemMode = ITEM_MENU;
}

// One step of a bag list's cursor; steps move only on tabs 0 and 1.
void StepBagDown(BagTabCursor& c, int32_t& top, int32_t count) {
  // position indexes the tab's whole list, row is the pointer's visible row, and top is the
  // 1-based first shown item.
  c.position = std::min(c.position + 1, count - 1);
  ++c.row;
  // Example with 10 items: from position 6, row 6, top 1, the steps down give top 2, then top 3,
  // which is capped at count - 7. On the last item the pointer drops to row 7.
  if (c.row >= kBagListRows - 1) top = std::min(top + 1, count - (kBagListRows - 1));
  if (c.row >= kBagListRows - 2) c.row = kBagListRows - 2;
  if (c.position == count - 1 && c.position >= kBagListRows - 1) {
    c.row = kBagListRows - 1;
  } else if (c.position < kBagListRows - 1 && c.position <= c.row) {
    c.row = c.position;
  }
}

void StepBagUp(BagTabCursor& c, int32_t& top) {
  c.position = std::max(c.position - 1, 0);
  --c.row;
  // One row of margin stays above the pointer: the list scrolls when row would reach 0, and the
  // pointer reaches row 0 only on item 0.
  if (c.row <= 0) --top;
  if (top <= 1) top = 1;
  if (c.row <= 1) c.row = 1;
  if (c.position == 0) c.row = 0;
}

// The sliding, fading panel of a bag list with its tab, scroll bar and
// names. bagOnly lists only the items in the bag.
void DrawBagPanel(bool bagOnly, bool highlight) {
  PrepScene& s = g_PrepScene;
  const int32_t t = s.bagTab;
  if (s.listY >= kListRestY) s.listY -= 25;
  if (s.listY <= kListRestY) s.listY = kListRestY;
  // Keeps an alpha above 255 from growing; it is clamped back to 255 on the same frame.
  const bool wasOpaque = s.listAlpha > kListOpaque;
  if (s.listAlpha <= kListOpaque) s.listAlpha += 25;
  if (s.listAlpha >= kListOpaque || wasOpaque) s.listAlpha = kListOpaque;
  // The current alpha in the top byte over white.
  const uint32_t fade = (static_cast<uint32_t>(s.listAlpha) << 24) | 0xFFFFFF;

  DrawSlotQuad(kPrepSheet, {560, s.listY, 520, 340}, kPanelZ, {800, 720, 520, 340}, fade);
  // Tab t's highlight sits 62 pixels right of tab t - 1, both on screen and in the sheet.
  DrawSlotQuad(kPrepSheet, {628.0f + 62 * t, s.listY + 27, 62, 26}, kPanelZ,
               {800.0f + 62 * t, 1061, 62, 26}, fade);

  const int32_t count = g_ItemStore.tabCounts[t];
  const int32_t top = s.tabTop[t];
  // The bar's travel is 165 pixels, in proportion to scrolling. Example: 10 items with top 3 give
  // 2 / 2 * 165 = 165; lists of 8 or fewer keep it at 0.
  const float target =
      count > kBagListRows ? static_cast<float>(top - 1) / static_cast<float>(count - kBagListRows) * 165
                           : 0.0f;
  // The bar moves 5 pixels per frame toward its target.
  if (target < s.scrollBarY) s.scrollBarY -= 5;
  if (target > s.scrollBarY) s.scrollBarY += 5;
  DrawSlotQuad(kPrepSheet, {1013, s.scrollBarY + 439, 29, 25}, kPanelZ, {762, 866, 29, 25}, fade);

  if (highlight) {
    DrawSlotQuad(kPrepSheet, {584, 420.0f + 25 * s.tabCursors[t].row, 52, 34}, kPanelZ, kPointer);
  }

  int32_t k = 0;
  // Index 0 is the placeholder, so the walk starts at 1. k counts only the items listed on this
  // tab, which matches position and top.
  for (size_t i = 1; i < g_ItemStore.partyItems.size(); ++i) {
    const Item& item = *g_ItemStore.partyItems[i];
    if (BagTabOfKind(item.kind) != t || (bagOnly && item.owner != 0)) continue;
    // Shows the 8 items from index top - 1, the same window that StepBagDown and StepBagUp keep
    // the pointer in.
    if (k >= top - 1 && k <= top + kBagListRows - 2) {
      DrawFontText(FONT_BLACK20, item.name, 645, TextPos(78 + s.listY + 25.0f * (k - top)), kTextZ);
    }
    ++k;
  }
}

void DrawInventoryNames(const CPlayerCharacter& unit, int32_t x) {
  for (int32_t k = 0; k < kSlots; ++k) {
    // Empty slots are skipped but still take their row, so the rows line up with the slot
    // pointers.
    if (unit.inventory[k] == 0) continue;
    if (const Item* item = PartyItemAt(unit.inventory[k])) {
      DrawFontText(FONT_BLACK20, item->name, x, 254 + 25 * k, kTextZ);
    }
  }
}

void DrawUnitMarks(int32_t cursor, bool pointer) {
  // Rows are 36 pixels apart, matching the unit names drawn at 122 + 36 * i.
  DrawSlotQuad(kPrepSheet, {260, 117.0f + 36 * cursor, 153, 32}, kPanelZ, kHighlight);
  if (pointer) DrawSlotQuad(kPrepSheet, {214, 110.0f + 36 * cursor, 52, 34}, kPanelZ, kPointer);
}

void DrawSlotPointer(float x, float y, int32_t slot) {
  DrawSlotQuad(kPrepSheet, {x, y + 25.0f * slot, 52, 34}, kPanelZ, kPointer);
}

bool ExchangeMode(int32_t mode) {
  // Modes 2 to 4, the three steps of an exchange.
  return mode >= ITEM_CHOOSE_PARTNER && mode <= ITEM_CHOOSE_PARTNER_SLOT;
}

struct MenuLabel {
  const char* text;
  int32_t x, y;
};
// The item menu with the bag's heading between its first two entries.
const MenuLabel kMenuLabels[] = {
    {"交換", 845, 60},     {"道具袋", 845, 96}, {"預ける", 865, 132}, {"受け取る", 865, 168},
    {"使う", 845, 204},    {"並べ替え", 845, 240}, {"全預け", 845, 276}, {"リスト", 845, 312},
};

// Menu entry c sits 36 pixels apart, with the heading's row after entry 0.
float MenuRowY(int32_t c, float entry0, float later) { return c == 0 ? entry0 : later + 36.0f * c; }

}  // namespace

void CountUnitItems() { g_PrepScene.itemCount = FilledSlots(Unit()); }
void CountPartnerItems() { g_PrepScene.itemCount = FilledSlots(Partner()); }

void ResetBagTransferList() {
  PrepScene& s = g_PrepScene;
  // Puts the panel below the 720-pixel screen and fully transparent, so it slides up and fades in
  // again.
  s.listY = 720.0f;
  s.listAlpha = 0;
  s.bagTab = 0;
  for (int32_t t = 0; t < kBagTabCount; ++t) {
    s.tabCursors[t] = BagTabCursor{};
    // top is 1-based, so 1 shows the list from its first item.
    s.tabTop[t] = 1;
  }
}

void ResetBagList() {
  ResetBagTransferList();
  // Also restarts key repeat, which only the full bag list clears here.
  g_PrepScene.holdCounter = 0;
}

void SelectItemCommand() {
  PrepScene& s = g_PrepScene;
  if (InputMasks.pressed & kButtonDecide) {
    // Entry 1 is deposit, not the heading, since the heading is not a menu entry.
    switch (s.itemMenuCursor) {
      case 0:
        s.itemMode = ITEM_CHOOSE_PARTNER;
        // The partner cursor starts on the first unit that is not the chosen one.
        s.partnerCursor = s.unitCursor == 0 ? 1 : 0;
        break;
      case 1:
        ResetBagTransferList();
        s.itemMode = ITEM_DEPOSIT;
        break;
      case 2:
        ResetBagTransferList();
        s.itemMode = ITEM_RECEIVE;
        break;
      case 3: s.itemMode = ITEM_USE; break;
      case 4: s.itemMode = ITEM_SORT; break;
      case 5: s.itemMode = ITEM_DEPOSIT_ALL; break;
      case 6:
        ResetBagList();
        s.itemMode = ITEM_BAG_LIST;
        break;
      default: break;
    }
  }
  // Cancel is checked after decide and wins if both are pressed.
  if (InputMasks.pressed & kButtonCancel) s.itemMode = ITEM_CHOOSE_UNIT;
}

void ScrollBagList() {
  PrepScene& s = g_PrepScene;
  const InputMaskWords& in = InputMasks;
  // Holding a key repeats the step every repeatInterval frames once holdCounter passes
  // repeatDelay; the interval check also avoids taking a remainder by zero.
  const bool repeatFrame =
      s.holdCounter > s.repeatDelay && s.repeatInterval > 0 && s.holdCounter % s.repeatInterval == 0;
  const bool down = (in.pressed & kButtonDown) || ((in.held & kButtonDown) && repeatFrame);
  const bool up = (in.pressed & kButtonUp) || ((in.held & kButtonUp) && repeatFrame);
  // Only tabs 0 and 1 move a cursor; on the other tabs the keys only count toward repeat.
  if (s.bagTab == 0 || s.bagTab == 1) {
    const int32_t count = g_ItemStore.tabCounts[s.bagTab];
    if (down) StepBagDown(TabCursor(), TabTop(), count);
    if (up) StepBagUp(TabCursor(), TabTop());
  }
  // The count grows while either key is held and resets only when both are released.
  if (in.held & (kButtonUp | kButtonDown)) {
    ++s.holdCounter;
  } else if ((in.free & (kButtonUp | kButtonDown)) == (kButtonUp | kButtonDown)) {
    s.holdCounter = 0;
  }
  if (in.pressed & kButtonRight) ++s.bagTab;
  if (in.pressed & kButtonLeft) --s.bagTab;
  // Tabs wrap in both directions.
  if (s.bagTab < 0) s.bagTab = kBagTabCount - 1;
  if (s.bagTab >= kBagTabCount) s.bagTab = 0;
}

void UpdateItemScreen() {
  PrepScene& s = g_PrepScene;
  // Read once, then applied after each handler, so the handler's own decide runs on the same
  // frame.
  const bool cancel = (InputMasks.pressed & kButtonCancel) != 0;
  switch (s.itemMode) {
    case ITEM_CHOOSE_UNIT: UpdateChooseUnit(); break;
    case ITEM_MENU:
      // The cursor moves before the command is read, so decide acts on the entry it just moved to.
      MoveWrapped(s.itemMenuCursor, kItemMenuEntries - 1);
      SelectItemCommand();
      break;
    case ITEM_CHOOSE_PARTNER: UpdateChoosePartner(); break;
    case ITEM_CHOOSE_OWN_SLOT: UpdateChooseOwnSlot(); break;
    case ITEM_CHOOSE_PARTNER_SLOT: UpdateChoosePartnerSlot(); break;
    case ITEM_DEPOSIT:
      UpdateDeposit();
      if (cancel) s.itemMode = ITEM_MENU;
      break;
    case ITEM_RECEIVE:
      UpdateReceive();
      if (cancel) s.itemMode = ITEM_MENU;
      break;
    case ITEM_USE:
      MoveFilledSlotCursor();
      if (cancel) s.itemMode = ITEM_MENU;
      break;
    case ITEM_SORT:
      if (cancel) s.itemMode = ITEM_MENU;
      break;
    case ITEM_DEPOSIT_ALL:
      // Deposit-all runs for one frame and then goes back to the menu.
      if (CPlayerCharacter* unit = Unit()) DepositAllItems(*unit);
      s.itemMode = ITEM_MENU;
      break;
    case ITEM_BAG_LIST:
      // Counts all party items, while deposit and receive count only the free items in the bag,
      // matching what each list draws.
      CountBagItemsByKind(g_ItemStore);
      ScrollBagList();
      if (cancel) s.itemMode = ITEM_MENU;
      break;
    default: break;
  }
}

void DrawItemScreen() {
  PrepScene& s = g_PrepScene;
  const int32_t mode = s.itemMode;
  const bool exchange = ExchangeMode(mode);

  DrawSlotQuad(kPrepSheet, {164, 0, 350, 720}, kPanelZ, {896, 0, 350, 720});
  for (int32_t i = 0; i < PlayerCount(); ++i) {
    const CPlayerCharacter* p = PlayerAt(i);
    // A name row is kept by list index even when the unit is not in the party, so the rows stay in
    // line with the unit cursor.
    if (p != nullptr && p->inParty == 1) DrawFontText(FONT_BLACK20, p->name, 279, 122 + 36 * i, kTextZ, kBlack);
  }
  // The highlight always marks the chosen unit; the pointer appears only while choosing one.
  DrawUnitMarks(s.unitCursor, mode == ITEM_CHOOSE_UNIT);
  DrawSlotQuad(kPrepSheet, {520, 0, 520, 720}, kPanelZ, {1246, 0, 520, 720});
  DrawSlotQuad(kPrepSheet, {791, 44, 230, 310}, kPanelZ, {1766, 401, 230, 310});
  const int32_t c = s.itemMenuCursor;
  if (mode == ITEM_MENU) {
    // The highlight stays on the last menu entry in every mode; the pointer appears only while the
    // menu has control.
    DrawSlotQuad(kPrepSheet, {771, MenuRowY(c, 49, 85), 52, 34}, kPanelZ, kPointer);
  }
  DrawSlotQuad(kPrepSheet, {820, MenuRowY(c, 58, 94), 153, 32}, kPanelZ, kHighlight);
  CPlayerCharacter* unit = Unit();
  if (unit != nullptr) unit->DrawFace(570, 14);
  DrawSlotQuad(kPrepSheet, {568, 252, 194, 134}, kPanelZ, kPortraitFrame);
  // The partner is shown only during an exchange.
  CPlayerCharacter* partner = exchange ? Partner() : nullptr;
  if (exchange) {
    DrawUnitMarks(s.partnerCursor, true);
    DrawSlotQuad(kPrepSheet, {775, 0, 330, 400}, kPanelZ, {340, 1149, 330, 400});
    if (partner != nullptr) partner->DrawFace(871, 14);
    DrawSlotQuad(kPrepSheet, {870, 252, 194, 134}, kPanelZ, kPortraitFrame);
    DrawSlotQuad(kPrepSheet, {806, 300, 56, 30}, kPanelZ, {1966, 86, 56, 30});
  }
  if (mode == ITEM_DEPOSIT || mode == ITEM_USE) DrawSlotPointer(545, 249, s.itemCursor);
  if (unit != nullptr) DrawInventoryNames(*unit, 615);
  if (partner != nullptr) DrawInventoryNames(*partner, 905);
  // The partner's panel takes the menu's place during an exchange, so the labels are hidden.
  if (!exchange) {
    for (const MenuLabel& label : kMenuLabels) DrawFontText(FONT_BLACK20, label.text, label.x, label.y, kTextZ);
  }
  // In mode 4 the unit's slot pointer is drawn only on every third frame, so the slot already
  // chosen blinks.
  if (mode == ITEM_CHOOSE_OWN_SLOT || (mode == ITEM_CHOOSE_PARTNER_SLOT && s.frameCounter % 3 == 0)) {
    DrawSlotPointer(544, 245, s.itemCursor);
  }
  if (mode == ITEM_CHOOSE_PARTNER_SLOT) DrawSlotPointer(834, 245, s.partnerItemCursor);
  if (mode == ITEM_DEPOSIT || mode == ITEM_RECEIVE) DrawBagTransferList();
  if (mode == ITEM_BAG_LIST) DrawBagList();
  // Drawn last, above the unit list panel.
  DrawSlotQuad(kPrepSheet, {165, 9, 340, 110}, kPanelZ, {0, 1086, 340, 110});
}

void DrawBagList() { DrawBagPanel(false, true); }

// Lists only the items in the bag. The bag pointer is shown only while receiving; deposit's cursor
// is on the inventory instead.
void DrawBagTransferList() { DrawBagPanel(true, g_PrepScene.itemMode == ITEM_RECEIVE); }
