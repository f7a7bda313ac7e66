// The command menu of a player unit after its move (battle phase 6) and the
// target choices of the forecast (phase 7).
#include "battle/units/player_commands.h"

#include <cstdlib>

#include "assets/sound_table.h"
#include "battle/combat/combat_exchange.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/occupancy_grid.h"
#include "battle/items/item.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "input/input.h"
#include "kit/luna.h"

namespace {

// Each target list holds at most 20 entries; once it is full, further units in range are not
// added.
constexpr int32_t kMaxTargets = 20;
constexpr int32_t kCommandSlots = 25;
constexpr int32_t kCommandMenuSlot = 36;
// menuFrame stops here so a menu left open cannot overflow it.
constexpr int32_t kMenuFrameLimit = 10000;
// Decide is taken only after the menu has run this many frames, so the key
// that ended the move does not also pick a command.
constexpr int32_t kMenuDecideDelay = 5;

// Table entries of the commands (entry 0 holds the attack's code 1).
constexpr int32_t kEntryAttack = 0;

// Distance in cells along the grid: (2, 3) to (4, 2) is 2 + 1 = 3. Range checks and the adjacency
// tests (distance 1) all use it.
int32_t Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return std::abs(ax - bx) + std::abs(ay - by);
}

// Wraps a cursor into [0, count): below 0 to the last entry, past the end to
// the first. With nothing to choose from it stays 0.
int32_t WrapCursor(int32_t cursor, int32_t count) {
  // Only one step past either end is handled, which is all the ±1 moves of a single frame produce:
  // with count 3, -1 becomes 2 and 3 becomes 0.
  if (count <= 0) return 0;
  if (cursor < 0) return count - 1;
  if (cursor >= count) return 0;
  return cursor;
}

// The four neighbours in the order the trap-cell test looks at them.
struct Offset {
  int32_t dx, dy;
};
// Since the Down key steps y by +1, this order is up, down, left, right; the first free cell in it
// is where the trap cursor first lands.
constexpr Offset kTrapCellOrder[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// Looks an enemy up by its listIndex, the value stored in attackTargets, not by its position in
// the list; null when none matches.
CEnemyCharacter* EnemyByListIndex(int32_t listIndex) {
  for (CEnemyCharacter* enemy : g_BattleField.enemies) {
    if (enemy != nullptr && enemy->listIndex == listIndex) return enemy;
  }
  return nullptr;
}

// Looks a player up by id, the value stored in supportTargets and in the map cursor's selected
// unit; null when none matches.
CPlayerCharacter* PlayerById(int32_t id) {
  for (CPlayerCharacter* player : g_BattleField.players) {
    if (player != nullptr && player->id == id) return player;
  }
  return nullptr;
}

void MoveCursorTo(int32_t x, int32_t y) {
  g_MapCursor.cursorX = x;
  g_MapCursor.cursorY = y;
  // Cells are 60 pixels square: cell (3, 2) puts the cursor at pixel (180, 120).
  g_MapCursor.cursorPixelX = static_cast<float>(x * 60);
  g_MapCursor.cursorPixelY = static_cast<float>(y * 60);
}

// Forecast: lay the combat window out and show it.
void OpenForecast(int32_t targetKind) {
  // Kinds used here are 1 for attack, 0 for heal or re-action and 3 for trap; HasCommandTarget and
  // the Select methods read the same field.
  g_CombatExchange.targetKind = targetKind;
  ResetCombatWindowLayout();
  g_BattleScene.phase = PHASE_FORECAST;
}

}  // namespace

bool IsFreeTrapCell(int32_t x, int32_t y) {
  // The bounds test comes first, so GridIndex only sees cells inside the grid and a cell off the
  // map is never free.
  if (!IsGridCell(x, y)) return false;
  const int32_t i = GridIndex(x, y);
  return g_BattleField.unitSideGrid[i] == kSideNone &&
         g_BattleField.obstacleKindGrid[i] != kObstacleBlocking &&
         g_BattleField.trapIdGrid[i] == -1;
}

bool HasCommandTarget(const CPlayerCharacter& unit) {
  // Kinds 0 and 1 need a non-empty list from the last target search. Kind 3 needs the map cursor
  // on a free cell exactly one step from the unit. Any other kind has no target.
  switch (g_CombatExchange.targetKind) {
    case 1:
    case 0:
      return unit.targetCount > 0;
    case 3: {
      const int32_t x = g_MapCursor.cursorX;
      const int32_t y = g_MapCursor.cursorY;
      return Distance(x, y, unit.cellX, unit.cellY) == 1 && IsFreeTrapCell(x, y);
    }
    default:
      return false;
  }
}

void CPlayerCharacter::EndAction() {
  // Clears the move path and the range display, then marks the unit done (the map then draws it
  // with the done overlay) before returning to the free cursor.
  g_MapCursor.pathStep = 0;
  rangeShown = 0;
  acted = kActedDone;
  g_BattleScene.phase = PHASE_FREE_CURSOR;
}

void CPlayerCharacter::BuildCommandList() {
  // Every entry is worked out afresh from the unit's items and surroundings,
  // so nothing offered earlier (another weapon, an item since given away)
  // outlives this frame.
  for (int32_t entry : {kEntryAttack, int32_t{COMMAND_TRAP}, int32_t{COMMAND_REACTION},
                        int32_t{COMMAND_HEAL}, int32_t{COMMAND_ADJACENT}}) {
    commandTable[entry] = 0;
  }
  for (const auto& item : g_ItemStore.partyItems) {
    if (item == nullptr || item->partyIndex == 0) continue;
    for (int32_t slot = 0; slot < 5; ++slot) {
      if (inventory[slot] != item->partyIndex) continue;
      if (item->supportFlag == 0) FindAttackTargets();
      if (item->supportFlag == 1) FindSupportTargets();
      if (item->kind == kItemKindTrap) CheckTrapCells();
    }
  }
  FindAdjacentAllies();
  // Wait is set unconditionally, so the list always has at least one entry for the cursor.
  commandTable[COMMAND_WAIT] = COMMAND_WAIT;
  for (int32_t& code : commandList) code = 0;
  commandCount = 0;
  // Packed in entry order; each entry holds its own code except attack (entry 0, code 1). A heal
  // staff with a wounded ally in range and a neighbour gives the list 5, 13, 17 with commandCount
  // 3.
  for (int32_t entry = 0; entry < kCommandSlots; ++entry) {
    if (commandTable[entry] != 0) commandList[commandCount++] = commandTable[entry];
  }
  // Forgets any earlier trap choice; trapSlot -1 means no trap item is picked, which the trap
  // command checks before it opens the forecast.
  trapItemIndex = 0;
  trapSlot = -1;
}

void CPlayerCharacter::FindAttackTargets() {
  // Lists every live enemy whose distance lies in [rangeMin, rangeMax]; with range 1 to 2, an
  // enemy three cells away is left out.
  for (int32_t& t : attackTargets) t = 0;
  targetCount = 0;
  for (CEnemyCharacter* enemy : g_BattleField.enemies) {
    if (enemy == nullptr || enemy->dead != 0) continue;
    const int32_t d = Distance(cellX, cellY, enemy->cellX, enemy->cellY);
    if (d >= rangeMin && d <= rangeMax && targetCount < kMaxTargets) {
      attackTargets[targetCount++] = enemy->listIndex;
    }
  }
  commandTable[kEntryAttack] = targetCount > 0 ? COMMAND_ATTACK : 0;
}

void CPlayerCharacter::FindSupportTargets() {
  for (int32_t& t : supportTargets) t = 0;
  targetCount = 0;
  for (CPlayerCharacter* ally : g_BattleField.players) {
    // Only other deployed allies count, so a unit never supports itself.
    if (ally == nullptr || ally->deployed != 1 || ally->id == id) continue;
    const int32_t d = Distance(cellX, cellY, ally->cellX, ally->cellY);
    if (d < rangeMin || d > rangeMax) continue;
    // A staff lists wounded allies and an accessory lists allies that are done. Only the
    // weaponKind branch writes a command entry; the other entry keeps its value.
    if (weaponKind == kWeaponKindStaff && ally->hp < ally->maxHp && targetCount < kMaxTargets) {
      supportTargets[targetCount++] = ally->id;
    }
    if (weaponKind == kWeaponKindAccessory && ally->acted == kActedDone &&
        targetCount < kMaxTargets) {
      supportTargets[targetCount++] = ally->id;
    }
  }
  if (weaponKind == kWeaponKindStaff) commandTable[COMMAND_HEAL] = targetCount > 0 ? COMMAND_HEAL : 0;
  if (weaponKind == kWeaponKindAccessory) {
    commandTable[COMMAND_REACTION] = targetCount > 0 ? COMMAND_REACTION : 0;
  }
}

void CPlayerCharacter::CheckTrapCells() {
  bool anyFree = false;
  // Trap is offered if any of the four neighbours is free; which cell is used is chosen later, in
  // SelectTrapCell.
  for (const Offset& o : kTrapCellOrder) {
    if (IsFreeTrapCell(cellX + o.dx, cellY + o.dy)) anyFree = true;
  }
  commandTable[COMMAND_TRAP] = anyFree ? COMMAND_TRAP : 0;
}

void CPlayerCharacter::FindAdjacentAllies() {
  adjacentCount = 0;
  for (CPlayerCharacter* ally : g_BattleField.players) {
    if (ally == nullptr || ally->deployed != 1 || ally->id == id) continue;
    // Counts other deployed allies exactly one cell away; the count only enables the adjacent
    // entry, whose choice plays the sound and nothing more.
    if (Distance(cellX, cellY, ally->cellX, ally->cellY) == 1) ++adjacentCount;
  }
  commandTable[COMMAND_ADJACENT] = adjacentCount > 0 ? COMMAND_ADJACENT : 0;
}

void CPlayerCharacter::UpdateCommandMenu() {
  if (menuFrame < kMenuFrameLimit) ++menuFrame;
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonDown) {
    PlaySe(SE_CURCOR1);
    ++commandCursor;
  }
  if (pressed & kButtonUp) {
    PlaySe(SE_CURCOR1);
    --commandCursor;
  }
  // Wrapping after both keys means that up on the first of three entries lands on the third.
  commandCursor = WrapCursor(commandCursor, commandCount);
  // Cursor movement works from the first frame, but decide and cancel are read only once menuFrame
  // is past the delay.
  if (menuFrame <= kMenuDecideDelay) return;

  if (pressed & kButtonDecide) {
    // Decide wins over a cancel pressed in the same frame.
    const int32_t code =
        commandCursor < commandCount ? commandList[commandCursor] : 0;
    g_BattleScene.phaseFrame = 0;
    PlaySe(SE_SHAKI);
    // The forecast's target kind follows the command: attack 1, heal and re-action 0, trap 3.
    switch (code) {
      case COMMAND_ATTACK:
        OpenForecast(1);
        break;
      case COMMAND_HEAL:
      case COMMAND_REACTION:
        OpenForecast(0);
        break;
      case COMMAND_TRAP:
        // The first inventory slot that holds a trap item wins; its slot and party index are kept
        // for laying the trap.
        for (int32_t slot = 0; slot < 5; ++slot) {
          const Item* item = PartyItemAt(inventory[slot]);
          if (inventory[slot] != 0 && item != nullptr && item->kind == kItemKindTrap) {
            trapSlot = slot;
            trapItemIndex = inventory[slot];
            break;
          }
        }
        // Without a trap item there is nothing to lay.
        if (trapSlot >= 0) OpenForecast(3);
        break;
      case COMMAND_WAIT:
        // Wait skips the forecast: the unit is marked done at once and control goes back to the
        // free cursor.
        g_BattleScene.phase = PHASE_FREE_CURSOR;
        g_BattleScene.phaseFrame = 0;
        acted = kActedDone;
        break;
      default:  // the adjacent-ally entry: only the sound
        break;
    }
    return;
  }

  if (pressed & kButtonCancel) {
    PlaySe(SE_FOCUS_CANCEL);
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    // The unit walks back to where its move began and may move again.
    if (CPlayerCharacter* unit = PlayerById(g_MapCursor.selectedUnit)) {
      // Cell, pixel position and map cursor all go back to the start cell. The unit moved is the
      // map cursor's selected unit, found by its id.
      unit->cellX = unit->startCellX;
      unit->cellY = unit->startCellY;
      unit->pixelX = CellToMapPixel(unit->startCellX);
      unit->pixelY = CellToMapPixel(unit->startCellY);
      g_MapCursor.cursorX = unit->startCellX;
      g_MapCursor.cursorY = unit->startCellY;
    }
  }
}

void CPlayerCharacter::SelectAttackTarget() {
  // The search runs again each frame, so targetCount matches the current field before the cursor
  // is wrapped into it.
  FindAttackTargets();
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & (kButtonDown | kButtonRight)) {
    PlaySe(SE_MAINFOCUS1);
    ++targetCursor;
  }
  if (pressed & (kButtonUp | kButtonLeft)) {
    PlaySe(SE_MAINFOCUS1);
    --targetCursor;
  }
  targetCursor = WrapCursor(targetCursor, targetCount);
  // Nothing in range: nothing is selected and the forecast takes no decide.
  if (targetCount == 0) return;
  CEnemyCharacter* enemy = EnemyByListIndex(attackTargets[targetCursor]);
  if (enemy == nullptr) return;
  // Fills the combat record for the forecast (kind 1, the enemy's listIndex and its distance),
  // then puts the map cursor on the enemy.
  g_CombatExchange.targetKind = 1;
  g_CombatExchange.unit1Id = enemy->listIndex;
  g_CombatExchange.distance = Distance(cellX, cellY, enemy->cellX, enemy->cellY);
  MoveCursorTo(enemy->cellX, enemy->cellY);
}

void CPlayerCharacter::SelectSupportTarget() {
  FindSupportTargets();
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & (kButtonDown | kButtonRight)) {
    PlaySe(SE_CURCOR1);
    ++targetCursor;
  }
  if (pressed & (kButtonUp | kButtonLeft)) {
    PlaySe(SE_CURCOR1);
    --targetCursor;
  }
  targetCursor = WrapCursor(targetCursor, targetCount);
  if (targetCount == 0) return;
  CPlayerCharacter* ally = PlayerById(supportTargets[targetCursor]);
  if (ally == nullptr) return;
  // Support also sets firstStriker to 1; the attack selection leaves that field as it was.
  g_CombatExchange.firstStriker = 1;
  g_CombatExchange.targetKind = 0;
  g_CombatExchange.unit1Id = ally->id;
  g_CombatExchange.distance = Distance(cellX, cellY, ally->cellX, ally->cellY);
  MoveCursorTo(ally->cellX, ally->cellY);
}

void CPlayerCharacter::SelectTrapCell() {
  // While the cursor still sits on the unit itself, it jumps to the first free neighbour in
  // kTrapCellOrder. The trap entry is cleared when no neighbour is free.
  if (g_MapCursor.cursorX == cellX && g_MapCursor.cursorY == cellY) {
    commandTable[COMMAND_TRAP] = 0;
    for (const Offset& o : kTrapCellOrder) {
      if (IsFreeTrapCell(cellX + o.dx, cellY + o.dy)) {
        g_MapCursor.cursorX = cellX + o.dx;
        g_MapCursor.cursorY = cellY + o.dy;
        commandTable[COMMAND_TRAP] = COMMAND_TRAP;
        break;
      }
    }
  }
  const ButtonMask pressed = InputMasks.pressed;
  struct KeyStep {
    ButtonMask key;
    int32_t dx, dy;
  };
  // Steps are taken from the unit's cell, not from the cursor, so the cursor only lands on free
  // neighbours. With several keys pressed, the last match in this order wins (down, right, up,
  // left).
  static constexpr KeyStep kSteps[4] = {
      {kButtonDown, 0, 1}, {kButtonRight, 1, 0}, {kButtonUp, 0, -1}, {kButtonLeft, -1, 0}};
  for (const KeyStep& s : kSteps) {
    if ((pressed & s.key) && IsFreeTrapCell(cellX + s.dx, cellY + s.dy)) {
      MoveCursorTo(cellX + s.dx, cellY + s.dy);
      PlaySe(SE_CURCOR1);
    }
  }
  // Both fields are set on every frame while this selection runs.
  g_CombatExchange.firstStriker = 1;
  g_CombatExchange.targetKind = 3;
}

void CPlayerCharacter::DrawCommandMenu() {
  // The count is clamped to the 25 list slots, so drawing never reads past commandList.
  const int32_t count = commandCount < 0 ? 0 : (commandCount > kCommandSlots ? kCommandSlots : commandCount);
  auto row = [](int32_t i) {
    // Rows are 30 pixels apart from y 200: the third row (i = 2) is at y 260.
    return LunaRect{70.0f, static_cast<float>(200 + 30 * i), 91.0f, 30.0f};
  };
  auto label = [](int32_t u, int32_t code) {
    // Labels are stacked 30 pixels per code in sheet column u: code 1 at v 0, heal (5) at v 120,
    // wait (17) at v 480.
    return LunaRect{static_cast<float>(u), static_cast<float>(30 * (code - 1)), 91.0f, 30.0f};
  };
  // Every row's background is queued before any label.
  for (int32_t i = 0; i < count; ++i) {
    DrawSlotQuad(kCommandMenuSlot, row(i), 32797, {0, 0, 91, 30});
  }
  for (int32_t i = 0; i < count; ++i) {
    DrawSlotQuad(kCommandMenuSlot, row(i), 32797, label(91, commandList[i]));
  }
  // The cursor row is drawn once more: the highlighted background at v 30, and its label from
  // column 182 instead of 91.
  if (commandCursor >= 0 && commandCursor < count) {
    DrawSlotQuad(kCommandMenuSlot, row(commandCursor), 32797, {0, 30, 91, 30});
    DrawSlotQuad(kCommandMenuSlot, row(commandCursor), 32797,
                 label(182, commandList[commandCursor]));
  }
}
