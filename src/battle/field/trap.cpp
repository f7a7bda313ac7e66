/*
 * Implements the two traps and how they are laid. PlaceTrapAtCell makes a trap, gives it the
 * field's trapCount as its id and appends it to the trap list. Each frame, Update reads the
 * field's unit grids to find a unit on the trap's cell. It catches that unit once, then counts the
 * hold down by one on each frame spent in PHASE_PLAYER_START, and finally flags the trap as
 * removed. Draw sets the screen anchor that DrawInfo uses for the popup, so the popup has to be
 * drawn through Draw.
 */
#include "battle/field/trap.h"

#include "battle/field/trap_links.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"

namespace {

constexpr int32_t kTrapIconSlot = 33;
constexpr int32_t kWindowSlot = 35;
constexpr int32_t kPopupFont = 4;

// Off-grid cells read as empty, so lookups never index outside the grid.
int32_t SideAt(const BattleField& field, int32_t x, int32_t y) {
  return IsGridCell(x, y) ? field.unitSideGrid[GridIndex(x, y)] : kSideNone;
}

// The unit of the given side standing on (x, y), or null.
CEnemyCharacter* EnemyAt(BattleField& field, int32_t x, int32_t y) {
  if (SideAt(field, x, y) != kSideEnemy) return nullptr;
  const int32_t index = field.unitIndexGrid[GridIndex(x, y)];
  // The side check comes first because the index grid holds 0 on empty cells. The range check
  // rejects an index past the end of the list.
  if (index < 0 || static_cast<size_t>(index) >= field.enemies.size()) return nullptr;
  return field.enemies[index];
}

CPlayerCharacter* PlayerAt(BattleField& field, int32_t x, int32_t y) {
  if (SideAt(field, x, y) != kSidePlayer) return nullptr;
  const int32_t index = field.unitIndexGrid[GridIndex(x, y)];
  if (index < 0 || static_cast<size_t>(index) >= field.players.size()) return nullptr;
  return field.players[index];
}

// Puts a caught unit exactly onto the trap's cell.
void SnapToCell(CBaseCharacter& unit, int32_t x, int32_t y) {
  unit.cellX = x;
  unit.cellY = y;
  unit.pixelX = CellToMapPixel(x);
  unit.pixelY = CellToMapPixel(y);
}

void SpawnTrapAlert(BattleField& field, int32_t x, int32_t y) {
  SpawnEffect(field, static_cast<float>(x * 60 + 50), static_cast<float>(y * 60 + 20),
              EFFECT_TRAP_ALERT, 0.0f, 0.0f);
}

CTrapBaseObject* NewTrapOfKind(int32_t kind) {
  if (kind == kTrapKindBearTrap) return new CTrap_Torabasami();
  if (kind == kTrapKindPitfall) return new CTrap_Otosiana();
  return nullptr;
}

}  // namespace

CTrapBaseObject::CTrapBaseObject() : name("わな") {}

CTrap_Torabasami::CTrap_Torabasami() {
  name = "トラバサミ";
  effectText = "５ターン足止め！";
  kind = kTrapKindBearTrap;
  spriteU = 0;
  spriteV = 0;
  turns = 5;
}

CTrap_Otosiana::CTrap_Otosiana() {
  name = "落とし穴";
  effectText = "２ターン行動不能！";
  kind = kTrapKindPitfall;
  spriteU = 60;
  spriteV = 0;
  turns = 2;
}

void CTrap_Torabasami::Update() {
  BattleField& field = g_BattleField;
  // This is set every frame, so a bear trap is always shown. The pitfall never sets it and stays
  // hidden until sprung.
  revealed = 1;
  if (!triggered) {
    CEnemyCharacter* enemy = EnemyAt(field, cellX, cellY);
    if (enemy == nullptr) return;
    SpawnTrapAlert(field, cellX, cellY);
    triggered = 1;
    enemy->status = kStatusHeld;
    SnapToCell(*enemy, cellX, cellY);
    // The catch ends the acting enemy's turn, its walk included; the enemy
    // phase goes on with the next enemy.
    EnemyTurnState& turn = field.enemyTurn;
    // The acting enemy's index is checked against the list before it is marked done. The turn
    // fields return to their EnemyTurnState defaults, except the planned and walk-start cells.
    // Clearing pathStep stops the walk.
    if (turn.actingEnemy >= 0 && static_cast<size_t>(turn.actingEnemy) < field.enemies.size()) {
      field.enemies[turn.actingEnemy]->acted = kActedDone;
    }
    turn.actingEnemy = 0;
    turn.targetPlayer = 0;
    turn.currentScore = 0;
    turn.enemyTurnStep = 0;
    turn.bestScore = -100;
    g_MapCursor.pathStep = 0;
    return;
  }
  // Phase 0 lasts one frame at the start of every player phase: one turn.
  if (g_BattleScene.phase == PHASE_PLAYER_START) --turns;
  // Example: turns of 5 reaches 0 on the fifth player-start frame after the catch, which frees the
  // enemy. A held enemy that has died is no longer in the grid, so the trap is removed early.
  CEnemyCharacter* held = EnemyAt(field, cellX, cellY);
  if (turns <= 0) {
    if (held != nullptr) held->status = kStatusFree;
    removed = 1;
  } else if (held == nullptr) {
    removed = 1;  // the held enemy has fallen
  }
}

void CTrap_Otosiana::Update() {
  BattleField& field = g_BattleField;
  if (!triggered) {
    CPlayerCharacter* player = PlayerAt(field, cellX, cellY);
    if (player == nullptr) return;
    SpawnTrapAlert(field, cellX, cellY);
    triggered = 1;
    player->status = kStatusPitfall;
    SnapToCell(*player, cellX, cellY);
    player->EndAction();  // cuts short a move in progress
    return;
  }
  if (g_BattleScene.phase == PHASE_PLAYER_START) --turns;
  // The player is freed only if still on the cell; the trap is removed either way.
  if (turns <= 0) {
    if (CPlayerCharacter* player = PlayerAt(field, cellX, cellY)) {
      player->status = kStatusFree;
      player->acted = kActedReady;  // may act in the player phase just beginning
    }
    removed = 1;
  }
}

void CTrapBaseObject::Draw() {
  if (!revealed && !triggered) return;
  const float cameraX = g_BattleCamera.cameraX;
  const float cameraY = g_BattleCamera.cameraY;
  // Units stand three cells in from the map edge, hence the 180 pixels. Example: cell 2 with the
  // camera at 0 gives 300.
  screenX = cellX * 60 - cameraX + 180;
  screenY = cellY * 60 - cameraY + 180;
  DrawSlotQuad(kTrapIconSlot, {screenX, screenY, 60, 60}, 32857, {0, 0, 60, 60});
  // Above a unit the popup clears the unit's own popup.
  if (SideAt(g_BattleField, cellX, cellY) != kSideNone) {
    screenY = cellY * 60 - cameraY + 180 - 68;
  }
  if (g_BattleScene.phase > PHASE_PLAYER_BANNER) DrawInfo();
}

void CTrapBaseObject::DrawInfo() {
  if (g_MapCursor.cursorX != cellX || g_MapCursor.cursorY != cellY) return;
  // screenX and screenY come from the last Draw, so the popup follows the icon, including its
  // raised position.
  if (g_BattleScene.phase >= PHASE_STATUS) return;
  DrawSlotQuad(kWindowSlot, {screenX - 10, screenY - 100, 214, 93}, 32827, {592, 107, 214, 93});
  if (SideAt(g_BattleField, cellX, cellY) != kSideNone && triggered) {
    DrawSlotQuad(kWindowSlot, {screenX + 164, screenY - 38, 14, 26}, 32827, {996, 81, 14, 26});
  }
  DrawFontText(kPopupFont, name, TextPos(screenX + 20), TextPos(screenY - 94), 32767);
  DrawFontText(kPopupFont, effectText, TextPos(screenX), TextPos(screenY - 63), 32767);
  DrawFontNumber(kPopupFont, turns, TextPos(screenX + 179), TextPos(screenY - 92), 32767);
}

void SpawnTrapFromChip(const CObjectChip& record, BattleField& field) {
  PlaceTrapAtCell(record.x, record.y, field, record.kind);
}

CTrapBaseObject* PlaceTrapAtCell(int32_t x, int32_t y, BattleField& field, int32_t kind) {
  // A trap off the 100 x 100 grid could never be entered in the grids.
  if (!IsGridCell(x, y)) return nullptr;
  // An off-grid cell returns before anything is allocated. The id is taken before the count grows,
  // so the first trap gets 0 and the next gets 1. Removed traps still count.
  CTrapBaseObject* trap = NewTrapOfKind(kind);
  if (trap == nullptr) return nullptr;
  trap->id = field.trapCount;
  trap->cellX = x;
  trap->cellY = y;
  trap->removed = 0;
  trap->kind = kind;
  field.traps.push_back(trap);
  ++field.trapCount;
  return trap;
}
