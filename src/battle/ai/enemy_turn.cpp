#include "battle/ai/enemy_turn.h"

// The enemy AI comes with its own code.
void ResetEnemiesActed() {}
void UpdateEnemyTurn(BattleField&) {}
void EndEnemyAction(BattleField&) {}
