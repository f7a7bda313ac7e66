#include "battle/scene/battle_hud.h"

// The battle screen's drawing comes with its own code.
void ResetBattleSprites() {}
void UpdateBattleSprites() {}
void RenderBattleSprites() {}
void DrawBattleUnits() {}
void DrawBattleHud() {}
void DrawUnitStatusWindows() {}
