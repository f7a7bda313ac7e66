#include "battle/scene/battle_scene.h"

// The battle phase machine comes with its own code.
void StartBattle() {}
void UpdateBattleScene() {}
