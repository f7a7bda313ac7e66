// The enemy phase: the AI takes the enemies one at a time, in list order.
// For each it plans a cell and a target by scoring every reachable cell
// against every deployed player, walks there and, when the plan is good
// enough, fights through the combat exchange.
#pragma once

#include <cstdint>

struct BattleField;

// Steps of UpdateEnemyTurn.
enum EnemyTurnStep : int32_t {
  ENEMY_STEP_CHOOSE = 0,
  ENEMY_STEP_RANGE = 1,
  ENEMY_STEP_PLAN = 2,
  ENEMY_STEP_PATH = 3,
  ENEMY_STEP_WALK = 4,
  ENEMY_STEP_ENGAGE = 5,
  ENEMY_STEP_COMBAT = 6,
};

// Every enemy of the list ready again, fallen or not.
void ResetEnemiesActed();
// One step of the enemy turn, once per frame of battle phase 12.
void UpdateEnemyTurn(BattleField& field);
// The two planners (AI types 0 and 1) for the acting enemy: they set the
// planned cell, the target player and the best score.
void ChooseEnemyTargetType0(BattleField& field);
void ChooseEnemyTargetType1(BattleField& field);
// The acting enemy is done; the turn goes on with the next one.
void EndEnemyAction(BattleField& field);
