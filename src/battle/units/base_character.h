// The unit base class: every unit on the battle map, player or enemy, is a
// CBaseCharacter. It holds every unit field (stats, inventory, map position
// and the three search grids), the derived battle values and the drawing of
// a unit and its windows.
#pragma once

#include <cstdint>
#include <string>

#include "battle/field/occupancy_grid.h"

struct Item;

// Stats are stored in this order; growth[] uses the same order plus HP last.
enum StatIndex : int32_t {
  STAT_STR = 0, STAT_MAG, STAT_LUK, STAT_DEF, STAT_RES, STAT_SKL, STAT_SPD, GROWTH_HP,
};

// Acted states and statuses.
constexpr int32_t kActedReady = 0;
constexpr int32_t kActedDone = 8;
constexpr int32_t kStatusFree = 0;
constexpr int32_t kStatusHeld = 1;     // held by a bear trap
constexpr int32_t kStatusPitfall = 2;  // caught in a pitfall

// LUK the constructor gives, so units that set none (the enemy variants)
// still have a defined luck; 1 like the other stats.
constexpr int32_t kDefaultLuck = 1;

class CBaseCharacter {
 public:
  CBaseCharacter();
  // Units are deleted through this class (enemies by FreeStageUnits).
  virtual ~CBaseCharacter();

  CBaseCharacter(const CBaseCharacter&) = delete;
  CBaseCharacter& operator=(const CBaseCharacter&) = delete;

  // Puts an item-list index into the first empty inventory slot and closes
  // the gaps. A full inventory takes nothing: false, and nothing changes.
  virtual bool AddItem(int32_t index);
  // attack, hit, critical, range, weapon name and kind from the equipped
  // item; avoid from LUK and SPD.
  virtual void UpdateBattleStats();
  virtual void DrawOnMap();
  virtual void DrawCursorPopup();
  virtual void DrawSidePanel();
  virtual void DrawStatusScreen();
  virtual void DrawFace(int32_t x, int32_t y);
  virtual void DrawRangeOverlay();
  // One pass closing one gap at a time; equipped follows slot 0.
  virtual void CompactInventory();

  std::string name;
  std::string className;
  std::string weaponName;
  std::string description1;
  std::string description2;
  int32_t listIndex = 0;  // enemies: index in the field's enemy list
  int32_t cellX = 0;
  int32_t cellY = 0;
  int32_t startCellX = 0;
  int32_t startCellY = 0;
  OccupancyGrid moveCostGrid;
  OccupancyGrid attackRangeGrid;
  OccupancyGrid stepDirectionGrid;
  int32_t trapSlot = -1;
  int32_t trapItemIndex = 0;
  int32_t status = kStatusFree;
  int32_t spareStatus = 0;
  float pixelX = 0.0f;
  float pixelY = 0.0f;
  float screenX = 0.0f;
  float screenY = 0.0f;
  uint8_t dead = 0;
  int32_t faction = 0;  // 0 player, 1 the ならずもの family, 2 the 使い魔 family
  int32_t sheetU = 0;
  int32_t sheetV = 0;
  int32_t faceU = 0;
  int32_t faceV = 0;
  int32_t animCounter = 0;
  int32_t animPeriod = 11;
  int32_t acted = kActedReady;
  int32_t id = 0;
  int32_t level = 1;
  int32_t exp = 0;
  int32_t maxHp = 10;
  int32_t hp = 10;
  int32_t attack = 0;
  int32_t hit = 0;
  int32_t critical = 0;
  int32_t rangeMin = 1;
  int32_t rangeMax = 1;
  int32_t avoid = 0;
  int32_t STR = 1;
  int32_t MAG = 1;
  int32_t LUK = kDefaultLuck;
  int32_t DEF = 1;
  int32_t RES = 0;
  int32_t SKL = 1;
  int32_t SPD = 1;
  int32_t growth[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  int32_t move = 3;
  int32_t equipped = 0;
  int32_t weaponKind = 0;
  int32_t rangeAnimCounter = 0;
  uint8_t rangeShown = 0;
  int32_t deployed = 0;
  int32_t inventory[5] = {0, 0, 0, 0, 0};

 protected:
  // The shared part of both battle-stat updates: numbers from one item, then
  // avoid. magicKind tells whether the item's attack adds MAG.
  void ApplyWeapon(const Item& item, bool magicKind);
  void UpdateAvoid();
};

// Places a unit on a cell: cell and map pixel position ((cell + 3) * 60).
void SetGridPosition(CBaseCharacter* unit, int32_t x, int32_t y);

// avoid = LUK * 0.6 + SPD, truncated toward zero.
int32_t ComputeAvoid(int32_t luk, int32_t spd);
