#include "battle/scene/battle_hud.h"

#include "assets/font_table.h"
#include "assets/screen_wipe.h"
#include "assets/sprite_table.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/scene/battle_effects.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "kit/luna.h"
#include "screens/chapter_flow.h"
#include "text/font_sprite.h"

namespace {

// The battle screen's sprite batches in the order they are rendered: map,
// grid, tiles, traps, units, units that have acted, the windows, the side
// panel's sheets, faces, banner, rings, help pointer and the end screens.
constexpr int32_t kBattleSpriteSlots[] = {
    15, 34, 32, 33,                  // map picture, grid, tiles, traps
    42, 43, 41,                      // units on the map
    45, 46, 44,                      // units that have acted
    35, 36, 38, 37,                  // map windows, command menu, status window, combat window
    47, 48, 49,                      // side panel sheets
    51, 52, 53, 50,                  // faces
    23, 24, 27, 25, 28, 26, 29,      // phase band and rings
    17,                              // help pointer
    55, 0, 5, 6, 40,                 // game over, trial end, bands
};
// Its fonts, rendered after the pictures.
constexpr int32_t kBattleFonts[] = {FONT_BLACK20, FONT_BLACK18, FONT_WHITE18, FONT_ARASUJI};

constexpr float kHudZ = 32768;
constexpr float kTextZ = 32767;

LFONTSPRITE BattleFont(int32_t slot) {
  return slot < static_cast<int32_t>(FontTable.size()) ? FontTable[slot] : nullptr;
}


// Entry 0 or 1 of a chapter text table for chapters 0 and 1; none otherwise.
const char* ChapterEntry(const std::string* table, int32_t chapter) {
  return (chapter == 0 || chapter == 1) ? table[chapter].c_str() : nullptr;
}

}  // namespace

void ResetBattleSprites() {
  for (int32_t slot : kBattleSpriteSlots) LunaSprite::Begin(SlotSprite(slot));
  for (int32_t font : kBattleFonts) LunaFontSprite::Begin(BattleFont(font), 0);
  LunaSprite::Begin(SlotSprite(kWipeSpriteSlot));
}

void UpdateBattleSprites() {
  for (int32_t slot : kBattleSpriteSlots) LunaSprite::End(SlotSprite(slot));
  for (int32_t font : kBattleFonts) LunaFontSprite::End(BattleFont(font));
  LunaSprite::End(SlotSprite(kWipeSpriteSlot));
}

void RenderBattleSprites() {
  Luna3D::SetBlendMode(1);
  for (int32_t slot : kBattleSpriteSlots) LunaSprite::Render(SlotSprite(slot));
  for (int32_t font : kBattleFonts) LunaFontSprite::Render(BattleFont(font));
  // The wipe goes over everything, text at its depth included.
  LunaSprite::Render(SlotSprite(kWipeSpriteSlot));
  Luna3D::EndScene();
}

void DrawBattleUnits() {
  // Enemies first, then the signs over them, then the party on top (equal
  // depth: the later batch wins where they overlap).
  for (CEnemyCharacter* enemy : g_BattleField.enemies) {
    if (enemy->dead == 0) enemy->DrawOnMap();
  }
  for (EffectRecord* effect : g_BattleField.effects) {
    if (effect->active == 1) UpdateAndDrawEffect(*effect);
  }
  for (CPlayerCharacter* player : g_BattleField.players) {
    if (player->deployed == 1) player->DrawOnMap();
  }
}

void DrawBattleHud() {
  DrawSlotQuad(35, {1078, 0, 202, 722}, kHudZ, {0, 296, 202, 722});
  const ChapterProgress& progress = g_ChapterProgress;
  if (const char* label = ChapterEntry(progress.chapterLabel, progress.chapter)) {
    DrawFontText(FONT_WHITE18, label, 1100, 35, kTextZ);
  }
  if (const char* title = ChapterEntry(progress.chapterTitle, progress.chapter)) {
    DrawFontText(FONT_WHITE18, title, 1130, 60, kTextZ);
  }
  DrawFontNumber(FONT_BLACK20, progress.hudNumber, 1140, 90, kTextZ);
  DrawTerrainInfo();
}

void DrawUnitStatusWindows() {
  const int32_t x = g_MapCursor.cursorX;
  const int32_t y = g_MapCursor.cursorY;
  // Both lists are walked, so two units on one cell would show two windows.
  for (CPlayerCharacter* player : g_BattleField.players) {
    if (player->deployed == 1 && player->cellX == x && player->cellY == y) player->DrawStatusScreen();
  }
  for (CEnemyCharacter* enemy : g_BattleField.enemies) {
    if (enemy->dead == 0 && enemy->cellX == x && enemy->cellY == y) enemy->DrawStatusScreen();
  }
}
