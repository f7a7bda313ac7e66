// The enemy phase: the AI takes the enemies one at a time.
#pragma once

struct BattleField;

void ResetEnemiesActed();
// One step of the enemy turn, once per frame of battle phase 12.
void UpdateEnemyTurn(BattleField& field);
void EndEnemyAction(BattleField& field);
