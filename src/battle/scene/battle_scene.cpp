#include "battle/scene/battle_scene.h"

BattleScene g_BattleScene;

// The battle phase machine comes with its own code.
void StartBattle() {}
void UpdateBattleScene() {}
void DrawBattleScene(BattleScene&) {}
