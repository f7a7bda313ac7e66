// The preparation screen's item screen: choose a unit, then exchange items
// with another unit, deposit items into the bag, receive a weapon from it or
// look through the bag's lists. Its state is in PrepScene.
#pragma once

#include <cstdint>

// Values of PrepScene::itemMode.
enum ItemScreenMode : int32_t {
  ITEM_CHOOSE_UNIT = 0,
  ITEM_MENU = 1,
  ITEM_CHOOSE_PARTNER = 2,
  ITEM_CHOOSE_OWN_SLOT = 3,
  ITEM_CHOOSE_PARTNER_SLOT = 4,
  ITEM_DEPOSIT = 5,
  ITEM_RECEIVE = 6,
  ITEM_USE = 7,
  ITEM_SORT = 8,
  ITEM_DEPOSIT_ALL = 9,
  ITEM_BAG_LIST = 10,
};

constexpr int32_t kItemMenuEntries = 7;
// Rows a bag list shows at once.
constexpr int32_t kBagListRows = 8;

// Input of the item screen by its mode, and its drawing.
void UpdateItemScreen();
void DrawItemScreen();
// The item menu's decide and cancel.
void SelectItemCommand();
// Cursor, scrolling with a held key, and tab change of a bag list.
void ScrollBagList();
// itemCount := the filled inventory slots of the unit or of the partner.
void CountUnitItems();
void CountPartnerItems();
// Fresh bag lists: panel out of sight, tab 0, every tab at its top.
void ResetBagList();
void ResetBagTransferList();
// Every party item of the tab / the bag's items of the tab.
void DrawBagList();
void DrawBagTransferList();
