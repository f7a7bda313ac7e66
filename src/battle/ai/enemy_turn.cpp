// The enemy AI: choosing the next enemy, planning, walking and fighting.
#include "battle/ai/enemy_turn.h"

#include <algorithm>
#include <cstdlib>

#include "battle/combat/combat_exchange.h"
#include "battle/combat/combat_rules.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/movement.h"
#include "battle/items/item.h"
#include "battle/scene/map_cursor.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"

namespace {

constexpr int32_t kNoPlanScore = -100;
constexpr int32_t kPathCodeCount = 20;

CEnemyCharacter* ActingEnemy(BattleField& field) {
  const int32_t i = field.enemyTurn.actingEnemy;
  if (i < 0 || i >= static_cast<int32_t>(field.enemies.size())) return nullptr;
  return field.enemies[i];
}

// Scores of one (cell, player) pair by AI type.
int64_t ScoreType0(const CEnemyCharacter& enemy, const CPlayerCharacter& player, bool inRange,
                   int32_t d) {
  if (!inRange) return -10 - static_cast<int64_t>(d);
  int64_t s = static_cast<int64_t>(enemy.attack) - player.DEF;
  if (player.hp - s <= 0) s += 50;
  if (s > 0) s += 20;
  if (s < 0) s = -20;
  if (!IsSupportWeaponKind(player.weaponKind)) s += static_cast<int64_t>(enemy.DEF) - player.attack;
  return s;
}

int64_t ScoreType1(const CEnemyCharacter& enemy, const CPlayerCharacter& player, bool inRange,
                   int32_t d) {
  if (!inRange) return -50 - static_cast<int64_t>(d);
  int64_t s = static_cast<int64_t>(enemy.attack) - player.DEF;
  if (s > 0) s += 20;
  if (s < 0) s = -10;
  if (!IsSupportWeaponKind(player.weaponKind)) s += static_cast<int64_t>(enemy.DEF) - player.attack;
  return s;
}

// Rates every candidate cell of the acting enemy's window against every
// deployed player. A pair is taken only when it beats the best so far, so
// ties keep the smaller x, then the smaller y, then the earlier player.
// Type 0 always takes the pair's cell; type 1 only for a score of 0 or more.
void PlanEnemyMove(BattleField& field, int32_t aiType) {
  EnemyTurnState& turn = field.enemyTurn;
  CEnemyCharacter* enemy = ActingEnemy(field);
  turn.bestScore = kNoPlanScore;
  if (enemy == nullptr) return;

  const int32_t reach = enemy->status == kStatusHeld ? 0 : enemy->move;
  if (reach < 0) return;
  // An enemy without a weapon in the table reaches nobody.
  const Item* weapon = EnemyItemAt(enemy->equipped);

  // The deployed players, in list order, gathered once for the whole window.
  CPlayerCharacter* players[64];
  int32_t indices[64];
  int32_t playerCount = 0;
  for (size_t i = 0; i < field.players.size() && playerCount < 64; ++i) {
    CPlayerCharacter* p = field.players[i];
    if (p == nullptr || p->deployed != 1) continue;
    players[playerCount] = p;
    indices[playerCount] = static_cast<int32_t>(i);
    ++playerCount;
  }

  const int32_t x0 = std::max(0, enemy->cellX - reach);
  const int32_t x1 = std::min(kGridSide - 1, enemy->cellX + reach);
  const int32_t y0 = std::max(0, enemy->cellY - reach);
  const int32_t y1 = std::min(kGridSide - 1, enemy->cellY + reach);
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      const int32_t cell = GridIndex(x, y);
      if (enemy->moveCostGrid[cell] > reach) continue;
      const bool ownCell = x == enemy->cellX && y == enemy->cellY;
      if (field.unitSideGrid[cell] == kSideEnemy && !ownCell) continue;
      for (int32_t k = 0; k < playerCount; ++k) {
        const CPlayerCharacter& player = *players[k];
        const int32_t d = std::abs(x - player.cellX) + std::abs(y - player.cellY);
        const bool inRange = weapon != nullptr && InWeaponRange(d, weapon->rangeMin, weapon->rangeMax);
        const int32_t s = ClampToInt32(aiType == 0 ? ScoreType0(*enemy, player, inRange, d)
                                                   : ScoreType1(*enemy, player, inRange, d));
        turn.currentScore = s;
        if (s <= turn.bestScore) continue;
        turn.bestScore = s;
        turn.targetPlayer = indices[k];
        if (aiType == 1 && s < 0) continue;
        turn.plannedX = x;
        turn.plannedY = y;
        g_CombatExchange.distance = d;
        g_MapCursor.cursorX = enemy->cellX;
        g_MapCursor.cursorY = enemy->cellY;
        g_MapCursor.cursorPixelX = static_cast<float>(enemy->cellX * 60);
        g_MapCursor.cursorPixelY = static_cast<float>(enemy->cellY * 60);
      }
    }
  }
}

// The path from the enemy's cell to its planned cell, read backwards from
// the step directions of its movement search and written forwards. It never
// holds more codes than the cursor's path has room for, with a 0 after the
// last one.
void BuildEnemyPath(BattleField& field, CEnemyCharacter& enemy) {
  EnemyTurnState& turn = field.enemyTurn;
  int32_t noted[kPathCodeCount];
  int32_t count = 0;
  const int32_t limit = std::min(enemy.move, kPathCodeCount - 1);
  int32_t x = turn.plannedX;
  int32_t y = turn.plannedY;
  while (count < limit && !(x == turn.walkStartX && y == turn.walkStartY)) {
    const int32_t c = IsGridCell(x, y) ? enemy.stepDirectionGrid[GridIndex(x, y)] : 0;
    noted[count++] = c;
    if (c == 8) --y;
    if (c == 2) ++y;
    if (c == 4) --x;
    if (c == 6) ++x;
  }
  for (int32_t& code : g_MapCursor.pathCodes) code = 0;
  int32_t length = 0;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (noted[i] != 0) g_MapCursor.pathCodes[length++] = 10 - noted[i];
  }
  g_MapCursor.pathLength = length;
}

}  // namespace

void ResetEnemiesActed() {
  for (CEnemyCharacter* enemy : g_BattleField.enemies) {
    if (enemy != nullptr) enemy->acted = kActedReady;
  }
}

void ChooseEnemyTargetType0(BattleField& field) { PlanEnemyMove(field, 0); }
void ChooseEnemyTargetType1(BattleField& field) { PlanEnemyMove(field, 1); }

void EndEnemyAction(BattleField& field) {
  if (CEnemyCharacter* enemy = ActingEnemy(field)) enemy->acted = kActedDone;
  EnemyTurnState& turn = field.enemyTurn;
  turn.actingEnemy = 0;
  turn.targetPlayer = 0;
  turn.currentScore = 0;
  turn.enemyTurnStep = ENEMY_STEP_CHOOSE;
  turn.bestScore = kNoPlanScore;
}

void UpdateEnemyTurn(BattleField& field) {
  EnemyTurnState& turn = field.enemyTurn;
  switch (turn.enemyTurnStep) {
    case ENEMY_STEP_CHOOSE: {
      for (size_t i = 0; i < field.enemies.size(); ++i) {
        const CEnemyCharacter* enemy = field.enemies[i];
        if (enemy != nullptr && enemy->acted == kActedReady && enemy->dead == 0) {
          turn.actingEnemy = static_cast<int32_t>(i);
          turn.enemyTurnStep = ENEMY_STEP_RANGE;
          return;
        }
      }
      g_BattleScene.phase = PHASE_ENEMY_END;
      return;
    }
    case ENEMY_STEP_RANGE:
      ComputeMoveRange(ActingEnemy(field), field);
      turn.enemyTurnStep = ENEMY_STEP_PLAN;
      return;
    case ENEMY_STEP_PLAN: {
      turn.bestScore = kNoPlanScore;
      // Without a plan the enemy stays where it is: its own cell is the
      // plan until a planner takes a better one.
      if (const CEnemyCharacter* enemy = ActingEnemy(field)) {
        turn.plannedX = enemy->cellX;
        turn.plannedY = enemy->cellY;
        if (enemy->aiType == 0) ChooseEnemyTargetType0(field);
        if (enemy->aiType == 1) ChooseEnemyTargetType1(field);
      }
      turn.enemyTurnStep = ENEMY_STEP_PATH;
      ResetEnemyPath(g_MapCursor);
      return;
    }
    case ENEMY_STEP_PATH: {
      CEnemyCharacter* enemy = ActingEnemy(field);
      if (enemy != nullptr) {
        turn.walkStartX = enemy->cellX;
        turn.walkStartY = enemy->cellY;
        if (enemy->status != kStatusHeld) BuildEnemyPath(field, *enemy);
      }
      g_MapCursor.pathStep = 0;
      g_MapCursor.stepFrame = 0;
      turn.enemyTurnStep = ENEMY_STEP_WALK;
      return;
    }
    case ENEMY_STEP_WALK:
      UpdateEnemyMoveAnimation(g_MapCursor);
      return;
    case ENEMY_STEP_ENGAGE: {
      const CEnemyCharacter* enemy = ActingEnemy(field);
      const bool arrived =
          enemy != nullptr && enemy->cellX == turn.plannedX && enemy->cellY == turn.plannedY;
      if (turn.bestScore >= 0 && arrived) {
        CombatExchange& exchange = g_CombatExchange;
        exchange.unit1Id = turn.actingEnemy;
        exchange.targetKind = kTargetEnemy;
        exchange.unit2Id = turn.targetPlayer;
        exchange.unit2Side = 0;
        exchange.firstStriker = 0;
        BeginCombatExchange(exchange);
        SetupCombatExchange(exchange);
        ResetCombatWindowLayout();
        turn.enemyTurnStep = ENEMY_STEP_COMBAT;
      } else {
        EndEnemyAction(field);
      }
      return;
    }
    case ENEMY_STEP_COMBAT:
      UpdateCombatExchange(g_CombatExchange);
      return;
    default:
      // A step no rule sets: end this enemy's action and go on.
      EndEnemyAction(field);
      return;
  }
}
