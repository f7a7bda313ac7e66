// The battle screen's sprite batches, the units, the HUD column and the
// status windows.
#pragma once

void ResetBattleSprites();
void UpdateBattleSprites();
void RenderBattleSprites();
void DrawBattleUnits();
void DrawBattleHud();
void DrawUnitStatusWindows();
