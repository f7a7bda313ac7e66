// The battle field record, its grids and the routines over the whole record.
#include "battle/field/battle_field.h"

#include <cstdio>

#include "assets/sprite_table.h"
#include "battle/field/battle_state.h"
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle/scene/battle_effects.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"

// This is the single field that every no-argument overload works on. Its destructor runs at
// program exit and frees whatever the lists still hold.
BattleField g_BattleField;
MapBoundsRecord MapBounds;

// The two id grids start at -1 rather than 0 because 0 is a valid obstacle or trap id: the first
// trap made gets id 0. So 0 cannot mean an empty cell there.
BattleField::BattleField() {
  unitSideGrid.fill(0);
  unitIndexGrid.fill(0);
  obstacleKindGrid.fill(0);
  obstacleIndexGrid.fill(-1);
  trapKindGrid.fill(0);
  trapIdGrid.fill(-1);
  rangeOverlayGrid.fill(0);
}

// At exit the lists go in the shut-down's order: traps, obstacles, enemies,
// the effect pool, then the fourteen roster characters, each object with its
// list.
BattleField::~BattleField() {
  // FreeStageUnits clears the enemy, obstacle and trap lists after deleting their objects, so
  // objects freed between stages are not deleted a second time here.
  for (CTrapBaseObject* trap : traps) delete trap;
  for (CObject_HitBlock* obstacle : obstacles) delete obstacle;
  for (CEnemyCharacter* enemy : enemies) delete enemy;
  for (EffectRecord* effect : effects) delete effect;
  for (CPlayerCharacter* player : players) delete player;
}

// The MapBounds limits are inclusive: with the default 40, 40, valid cells run from 0 to 40 on
// each axis.
bool IsMapCell(int32_t x, int32_t y) {
  return IsGridCell(x, y) && x <= MapBounds.maxX && y <= MapBounds.maxY;
}

// The caller supplies the id, and RebuildOccupancyGrids writes it into obstacleIndexGrid. The
// field owns the new wall. Example: a record at cell (2, 4) gets pixels (300, 420).
CObject_HitBlock* SpawnObstacleFromChip(const CObjectChip& record, BattleField& field,
                                        int32_t id) {
  if (record.kind != 100) return nullptr;
  if (!IsGridCell(record.x, record.y)) return nullptr;
  auto* wall = new CObject_HitBlock();
  wall->cellX = record.x;
  wall->cellY = record.y;
  wall->pixelX = CellToMapPixel(record.x);
  wall->pixelY = CellToMapPixel(record.y);
  wall->id = id;
  field.obstacles.push_back(wall);
  return wall;
}

// All grids are cleared, then filled in the order enemies, players, obstacles, traps. Players come
// after enemies, so a player sharing a cell with a live enemy wins both unit grids. unitIndexGrid
// holds 0 for both empty cells and unit 0, so readers must check unitSideGrid first.
void RebuildOccupancyGrids(BattleField& field) {
  field.unitSideGrid.fill(0);
  field.unitIndexGrid.fill(0);
  field.rangeOverlayGrid.fill(0);
  field.obstacleKindGrid.fill(0);
  field.trapKindGrid.fill(0);
  field.obstacleIndexGrid.fill(-1);
  field.trapIdGrid.fill(-1);

  // Anything standing outside the grid is left out of it.
  for (const CEnemyCharacter* enemy : field.enemies) {
    if (enemy == nullptr || enemy->dead != 0 || !IsGridCell(enemy->cellX, enemy->cellY)) continue;
    const int32_t i = GridIndex(enemy->cellX, enemy->cellY);
    field.unitSideGrid[i] = kSideEnemy;
    field.unitIndexGrid[i] = enemy->listIndex;
  }
  for (const CPlayerCharacter* player : field.players) {
    // Dead players are not filtered out here, because CountSurvivors takes fallen players off the
    // map by clearing deployed.
    if (player == nullptr || player->deployed != 1 || !IsGridCell(player->cellX, player->cellY)) {
      continue;
    }
    const int32_t i = GridIndex(player->cellX, player->cellY);
    field.unitSideGrid[i] = kSidePlayer;
    field.unitIndexGrid[i] = player->id;
  }
  for (const CObject_HitBlock* obstacle : field.obstacles) {
    if (obstacle == nullptr || !IsGridCell(obstacle->cellX, obstacle->cellY)) continue;
    const int32_t i = GridIndex(obstacle->cellX, obstacle->cellY);
    // A disabled blocking wall, or an impassable value other than 0 or 1, leaves the kind at 0.
    // The id is still written in every case.
    if (obstacle->impassable == 1 && obstacle->disabled == 0) {
      field.obstacleKindGrid[i] = kObstacleBlocking;
    } else if (obstacle->impassable == 0) {
      field.obstacleKindGrid[i] = kObstaclePassable;
    }
    field.obstacleIndexGrid[i] = obstacle->id;
  }
  for (const CTrapBaseObject* trap : field.traps) {
    if (trap == nullptr || trap->removed != 0 || !IsGridCell(trap->cellX, trap->cellY)) continue;
    const int32_t i = GridIndex(trap->cellX, trap->cellY);
    field.trapKindGrid[i] = kTrapPresent;
    field.trapIdGrid[i] = trap->id;
  }
}

// Both counts are rebuilt from zero on each call. The loop index is the character id, which is how
// the two leads are recognised. A fallen lead sets the scene's ending slide and fade start values
// and switches to game over, but the loop keeps running so the remaining players are still counted
// and cleared.
void CountSurvivors(BattleField& field) {
  field.livePlayerCount = 0;
  field.liveEnemyCount = 0;
  for (const CEnemyCharacter* enemy : field.enemies) {
    if (enemy != nullptr && enemy->dead == 0) ++field.liveEnemyCount;
  }
  for (size_t i = 0; i < field.players.size(); ++i) {
    CPlayerCharacter* player = field.players[i];
    if (player == nullptr || player->deployed != 1) continue;
    if (player->dead == 0) {
      ++field.livePlayerCount;
      continue;
    }
    if (i == PLAYER_GRITS || i == PLAYER_RIA) {
      g_BattleScene.endAlphaA = 0;
      g_BattleScene.endAlphaB = 0;
      g_BattleScene.endSlideA = -300;
      g_BattleScene.endSlideB = 1300;
      g_BattleScene.endBandAlpha = 255;
      g_BattleScene.phaseFrame = 0;
      g_BattleScene.phase = PHASE_GAME_OVER;
    }
    // Clearing deployed drops a fallen player from the grids and from later counts, so a lead's
    // fall starts game over only once.
    player->deployed = 0;
  }
}

// A player still held in a pitfall is marked done and cannot act this phase. The pitfall's own
// Update marks it ready again when the hold ends.
void ResetPlayersForPhase(BattleField& field) {
  for (CPlayerCharacter* player : field.players) {
    if (player == nullptr) continue;
    player->acted = kActedReady;
    player->rangeShown = 0;
    player->trapSlot = -1;
    if (player->status == kStatusPitfall) player->acted = kActedDone;
  }
}

void ResetPlayersForPhase() { ResetPlayersForPhase(g_BattleField); }

// Deployment is left unchanged, so a player taken off the map by CountSurvivors is healed but
// stays undeployed.
void HealAllPlayers(BattleField& field) {
  for (CPlayerCharacter* player : field.players) {
    if (player == nullptr) continue;
    player->hp = player->maxHp;
    player->dead = 0;
    player->status = kStatusFree;
    player->spareStatus = 0;
  }
}

void HealAllPlayers() { HealAllPlayers(g_BattleField); }

void FreeStageUnits(BattleField& field) {
  for (CEnemyCharacter* enemy : field.enemies) delete enemy;
  field.enemies.clear();
  for (CObject_HitBlock* obstacle : field.obstacles) delete obstacle;
  field.obstacles.clear();
  for (CTrapBaseObject* trap : field.traps) delete trap;
  field.traps.clear();
}

void FreeStageUnits() { FreeStageUnits(g_BattleField); }

// With no obstacle on the cursor cell, the window shows the ground name with four zeros. The loop
// does not stop at a match, so when several obstacles share a cell the last one in the list is
// shown. The numbers are drawn only when impassable is 0. A value of 1 shows the fixed text
// instead, and any other value shows the name alone.
void DrawTerrainInfo() {
  const char* name = "地面";
  int32_t impassable = 0;
  const int32_t zero[4] = {0, 0, 0, 0};
  const int32_t* numbers = zero;
  for (const CObject_HitBlock* obstacle : g_BattleField.obstacles) {
    if (obstacle == nullptr) continue;
    if (obstacle->cellX == g_MapCursor.cursorX && obstacle->cellY == g_MapCursor.cursorY) {
      name = obstacle->name.c_str();
      impassable = obstacle->impassable;
      numbers = obstacle->terrainNumbers;
    }
  }
  constexpr float kWindowZ = 32797;
  constexpr float kTextZ = 32787;
  constexpr int32_t kFont = 4;
  DrawSlotQuad(35, {10, 10, 148, 59}, kWindowZ, {592, 200, 148, 59});
  DrawFontText(kFont, name, 30, 17, kTextZ);
  if (impassable == 0) {
    DrawFontNumber(kFont, numbers[0], 120, 23, kTextZ);
    DrawFontNumber(kFont, numbers[1], 40, 47, kTextZ);
    DrawFontNumber(kFont, numbers[2], 80, 47, kTextZ);
    DrawFontNumber(kFont, numbers[3], 120, 47, kTextZ);
  } else if (impassable == 1) {
    DrawFontText(kFont, "通行不可", 40, 44, kTextZ);
  }
}

// Slot 15 is released before loading so a later stage does not keep the previous picture. Ids 0
// and 1 load the same file, and any other id leaves the slot empty.
void LoadMapBackground(int32_t imageId) {
  constexpr int32_t kMapSlot = 15;
  if (kMapSlot < static_cast<int32_t>(SpriteTable.size())) {
    SpriteSlot& slot = SpriteTable[kMapSlot];
    if (slot.texture != nullptr || slot.sprite != nullptr) {
      ReleaseSpriteSlot(slot);
      std::printf("【releaseSprite】\n");
    }
  }
  if (imageId == 0 || imageId == 1) loadSpriteByIndex("img/map/map01.png", kMapSlot, 600);
}

void DrawMapBackground() {
  const LunaRect screen{0, 0, 1280, 720};
  // Both quads use the same source rectangle, so the slot 34 layer stays aligned with the picture
  // as the camera moves.
  const LunaRect source{g_BattleCamera.cameraX, g_BattleCamera.cameraY, 1280, 720};
  DrawSlotQuad(15, screen, 32867, source);
  DrawSlotQuad(34, screen, 32867, source, 0x64FFFFFF);
}
