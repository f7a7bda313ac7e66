// The map drawing of player and enemy units.
#include "battle/field/battle_state.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "screens/prep_scene.h"

namespace {

constexpr float kUnitZ = 32837;

// Advances the four-frame walk cycle and returns the frame (0 to 3).
int32_t NextAnimFrame(CBaseCharacter& unit) {
  // A period of 0 or less would divide by zero below, so the cycle stays on frame 0. With period 6
  // the counter runs 0 to 23, and counter / 6 gives frames 0 to 3.
  if (unit.animPeriod <= 0) return 0;
  if (++unit.animCounter >= 4 * unit.animPeriod) unit.animCounter = 0;
  return unit.animCounter / unit.animPeriod;
}

bool PrepMapMode() { return g_PrepScene.mode == PREP_MAP; }

}  // namespace

void CPlayerCharacter::DrawOnMap() {
  // The screen position is the map pixel minus the camera. The sprite is drawn 9 pixels higher,
  // and frame f picks the sheet column sheetU + 62f.
  screenX = pixelX - g_BattleCamera.cameraX;
  screenY = pixelY - g_BattleCamera.cameraY;
  const int32_t f = NextAnimFrame(*this);
  const LunaRect dst{screenX, screenY - 9, 62, 62};
  const LunaRect src{static_cast<float>(sheetU + 62 * f), static_cast<float>(sheetV), 62, 62};
  DrawSlotQuad(41, dst, kUnitZ, src);
  // A unit that is done gets a second quad from slot 44 over the same rectangle.
  if (acted == kActedDone) DrawSlotQuad(44, dst, kUnitZ, src);
  const int32_t phase = g_BattleScene.phase;
  // Popup and side panel are drawn while the prep screen is in map mode, or in phases from
  // PHASE_FREE_CURSOR through PHASE_EXCHANGE.
  if (PrepMapMode() || (phase >= PHASE_FREE_CURSOR && phase <= PHASE_EXCHANGE)) {
    DrawCursorPopup();
    DrawSidePanel();
  }
  // The quad below the unit comes from slot 32 at u 0; enemies take u 54 from the same slot.
  DrawSlotQuad(32, {screenX + 3, screenY + 35, 54, 30}, kUnitZ, {0, 0, 54, 30});
  DrawRangeOverlay();
}

void CEnemyCharacter::DrawOnMap() {
  if (dead != 0) return;
  screenX = pixelX - g_BattleCamera.cameraX;
  screenY = pixelY - g_BattleCamera.cameraY;
  const int32_t f = NextAnimFrame(*this);
  // Faction 1 uses 60-pixel frames from slot 42 and faction 2 uses 63-pixel frames from slot 43.
  // Any other faction gets only the quad below it and the overlays.
  if (faction == 1) {
    DrawSlotQuad(42, {screenX, screenY - 9, 60, 62}, kUnitZ,
                 {static_cast<float>(sheetU + 60 * f), static_cast<float>(sheetV), 60, 62});
  } else if (faction == 2) {
    DrawSlotQuad(43, {screenX, screenY - 9, 63, 63}, kUnitZ,
                 {static_cast<float>(sheetU + 63 * f), static_cast<float>(sheetV), 63, 63});
  }
  DrawSlotQuad(32, {screenX + 3, screenY + 35, 54, 30}, kUnitZ, {54, 0, 54, 30});
  DrawRangeOverlay();
  if (g_BattleScene.phase == PHASE_FREE_CURSOR || PrepMapMode()) DrawCursorPopup();
  if (g_BattleScene.phase <= PHASE_ENEMY_START || PrepMapMode()) DrawSidePanel();
}
