// The drawing of a unit: map sprite, cursor popup, side panel, status
// window, portrait and the movement and attack range overlay.
#include <algorithm>

#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/movement.h"
#include "battle/items/item.h"
#include "battle/units/base_character.h"
#include "battle/units/unit_draw.h"
#include "input/input.h"

namespace {

constexpr float kUnitZ = 32837;
constexpr float kPopupZ = 32827;
constexpr float kTextZ = 32767;
constexpr float kRangeZ = 32857;
constexpr int32_t kFontBlack18 = 3;
constexpr int32_t kFontWhite18 = 4;

// Sprite slots of the faces, by faction (party, ならずもの, 使い魔); -1 none.
int32_t FaceSlot(int32_t faction) {
  switch (faction) {
    case 0: return 50;
    case 1: return 52;
    case 2: return 51;
    default: return -1;
  }
}

const Item* InventoryItem(const CBaseCharacter& unit, int32_t slot) {
  const int32_t index = unit.inventory[slot];
  if (index == 0) return nullptr;
  return unit.faction == 0 ? PartyItemAt(index) : EnemyItemAt(index);
}

bool CursorOnCell(const CBaseCharacter& unit) {
  return g_MapCursor.cursorX == unit.cellX && g_MapCursor.cursorY == unit.cellY;
}

}  // namespace

void CBaseCharacter::DrawOnMap() {
  screenX = pixelX - g_BattleCamera.cameraX;
  screenY = pixelY - g_BattleCamera.cameraY;
  DrawSlotQuad(41, {screenX, screenY, 62, 62}, kUnitZ, {0, 0, 62, 62});
  DrawSlotQuad(32, {screenX, screenY + 30, 54, 30}, kUnitZ, {0, 0, 54, 30});
  if (g_BattleScene.phase > 1) {
    DrawCursorPopup();
    DrawSidePanel();
  }
  DrawRangeOverlay();
}

void CBaseCharacter::DrawCursorPopup() {
  if (!CursorOnCell(*this) || g_BattleScene.phase >= 5) return;
  DrawSlotQuad(35, {screenX - 10, screenY - 100, 200, 100}, kPopupZ, {591, 0, 200, 100});
  // The offsets are added to the float position before it becomes a text
  // position, so the texts keep their place in the window while the camera
  // stands between whole pixels.
  DrawFontText(kFontWhite18, name, TextPos(screenX), TextPos(screenY - 100), kTextZ);
  DrawFontNumber(kFontWhite18, hp, TextPos(screenX + 19), TextPos(screenY - 72), kTextZ);
  DrawFontNumber(kFontWhite18, maxHp, TextPos(screenX + 49), TextPos(screenY - 72), kTextZ);
  DrawFontText(kFontWhite18, weaponName, TextPos(screenX + 30), TextPos(screenY - 46), kTextZ);
}

void CBaseCharacter::DrawSidePanel() {
  if (!CursorOnCell(*this) && !(faction == 0 && rangeShown == 1)) return;
  DrawFontText(kFontWhite18, name, 1146, 322, kTextZ);
  const int32_t f = animPeriod != 0 ? animCounter / animPeriod : 0;
  switch (faction) {
    case 0:
      DrawSlotQuad(47, {1088, 305, 62, 62}, kTextZ,
                   {static_cast<float>(sheetU + 62 * f), static_cast<float>(sheetV), 62, 62});
      break;
    case 1:
      DrawSlotQuad(48, {1088, 305, 60, 62}, kTextZ,
                   {static_cast<float>(sheetU + 60 * f), static_cast<float>(sheetV), 60, 62});
      break;
    case 2:
      DrawSlotQuad(49, {1088, 305, 63, 63}, kTextZ,
                   {static_cast<float>(sheetU + 63 * f), static_cast<float>(sheetV), 63, 63});
      break;
    default:
      break;
  }
  DrawFontNumber(kFontBlack18, rangeMin, 1220, 390, kTextZ);
  DrawFontText(kFontBlack18, "-", 1235, 390, kTextZ);
  DrawFontNumber(kFontBlack18, rangeMax, 1250, 390, kTextZ);
  DrawFontText(kFontBlack18, weaponName, 1116, 415, kTextZ);
  DrawFontNumber(kFontBlack18, level, 1178, 345, kTextZ);
  DrawFontNumber(kFontBlack18, exp, 1234, 345, kTextZ);
  DrawFontNumber(kFontBlack18, hp, 1150, 368, kTextZ);
  DrawFontNumber(kFontBlack18, maxHp, 1199, 368, kTextZ);
  DrawFontNumber(kFontBlack18, attack, 1098, 460, kTextZ);
  DrawFontNumber(kFontBlack18, hit, 1139, 460, kTextZ);
  DrawFontNumber(kFontBlack18, critical, 1186, 460, kTextZ);
  DrawFontNumber(kFontBlack18, avoid, 1227, 460, kTextZ);
}

void CBaseCharacter::DrawFace(int32_t x, int32_t y) {
  const int32_t slot = FaceSlot(faction);
  if (slot < 0) return;
  DrawSlotQuad(slot, {static_cast<float>(x), static_cast<float>(y), 200, 200}, kTextZ,
               {static_cast<float>(faceU), static_cast<float>(faceV), 200, 200});
}

void CBaseCharacter::DrawStatusScreen() {
  // The help key switches the help line; on the frame it goes off nothing of
  // it is drawn.
  bool helpShown = g_HelpCursor.visible == 1;
  if (InputMasks.pressed & kButtonHelp) {
    g_HelpCursor.visible = g_HelpCursor.visible ? 0 : 1;
    helpShown = g_HelpCursor.visible == 1;
  }
  if (helpShown) {
    // The pointer moves with up and down, and the line explains the stat it
    // points at. The unit's own entries (its two descriptions and the
    // descriptions of its five inventory items) are set after the line is
    // drawn, so they show from the next frame.
    UpdateHelpCursor(g_HelpCursor);
    DrawStatusHelp(g_HelpCursor);
    const int32_t index = g_HelpCursor.index;
    if (index == 0) {
      g_HelpCursor.text = description1;
    } else if (index == 1) {
      g_HelpCursor.text = description2;
    } else if (index >= 17 && index <= 21) {
      const Item* item = InventoryItem(*this, index - 17);
      g_HelpCursor.text = item != nullptr ? item->description : std::string();
    }
  }

  DrawSlotQuad(38, {850, 0, 220, 720}, kPopupZ, {0, 0, 220, 720});
  const int32_t faceSlot = FaceSlot(faction);
  if (faceSlot >= 0) {
    DrawSlotQuad(faceSlot, {856, 0, 200, 200}, kTextZ,
                 {static_cast<float>(faceU), static_cast<float>(faceV), 200, 200});
  }
  DrawFontText(kFontWhite18, name, 920, 206, kTextZ);
  DrawFontText(kFontWhite18, className, 870, 236, kTextZ);

  struct NumberAt {
    int32_t value, x, y;
  };
  const NumberAt numbers[] = {
      {level, 988, 237},   {exp, 1040, 237},      {hp, 924, 265},     {maxHp, 985, 265},
      {attack, 918, 307},  {hit, 916, 333},       {critical, 1022, 306}, {avoid, 1024, 333},
      {STR, 921, 374},     {MAG, 920, 399},       {SKL, 920, 424},    {SPD, 920, 449},
      {LUK, 1023, 374},    {DEF, 1023, 399},      {RES, 1023, 424},   {move, 1023, 449},
  };
  for (const NumberAt& n : numbers) DrawFontNumber(kFontBlack18, n.value, n.x, n.y, kTextZ);

  for (int32_t slot = 0; slot < 5; ++slot) {
    if (const Item* item = InventoryItem(*this, slot)) {
      DrawFontText(kFontBlack18, item->name, 875, 490 + 25 * slot, kTextZ);
    }
  }
}

void CBaseCharacter::DrawRangeOverlay() {
  if (++rangeAnimCounter >= 30) rangeAnimCounter = 0;
  const float frameU = static_cast<float>(60 * (rangeAnimCounter / 10));
  const float attackV = (weaponKind == ITEM_HEAL_STAFF || weaponKind == ITEM_ACCESSORY) ? 150 : 90;

  const int32_t reach = rangeMax + move;
  const int32_t x0 = std::max(0, cellX - reach);
  const int32_t x1 = std::min(kGridSide - 1, cellX + reach);
  const int32_t y0 = std::max(0, cellY - reach);
  const int32_t y1 = std::min(kGridSide - 1, cellY + reach);

  auto tile = [&](int32_t x, int32_t y, float v, uint32_t color) {
    DrawSlotQuad(32,
                 {static_cast<float>(60 * x) - g_BattleCamera.cameraX + 180,
                  static_cast<float>(60 * y) - g_BattleCamera.cameraY + 180, 60, 60},
                 kRangeZ, {frameU, v, 60, 60}, color);
  };
  auto inWindow = [&](int32_t x, int32_t y) { return x <= MapBounds.maxX && y <= MapBounds.maxY; };

  // Preview of the unit under the free cursor, from the grids as they stand.
  if (g_BattleScene.phase == PHASE_FREE_CURSOR && rangeShown == 0 && CursorOnCell(*this)) {
    for (int32_t x = x0; x <= x1; ++x) {
      for (int32_t y = y0; y <= y1; ++y) {
        if (!inWindow(x, y)) continue;
        const int32_t i = GridIndex(x, y);
        if (moveCostGrid[i] <= move) {
          tile(x, y, 30, 0x64FFFFFF);
        } else if (attackRangeGrid[i] >= 1) {
          tile(x, y, attackV, 0x64FFFFFF);
        }
      }
    }
  }

  // A shown range: each movement cell once per frame over all units showing
  // theirs, attack cells once per unit.
  if (rangeShown == 1 && acted != kActedDone) {
    ComputeMoveRange(this);
    OccupancyGrid& drawn = g_BattleField.rangeOverlayGrid;
    for (int32_t x = x0; x <= x1; ++x) {
      for (int32_t y = y0; y <= y1; ++y) {
        if (!inWindow(x, y)) continue;
        const int32_t i = GridIndex(x, y);
        if (moveCostGrid[i] <= move) {
          if (drawn[i] == 0) {
            tile(x, y, 30, 0xC8FFFFFF);
            drawn[i] = 1;
          }
        } else if (attackRangeGrid[i] >= 1) {
          tile(x, y, attackV, 0xC8FFFFFF);
        }
      }
    }
  }
}
