// Helpers shared by the combat record's set-up, the exchange, the window and
// the enemy AI.
#pragma once

#include <cstdint>

class CEnemyCharacter;
class CPlayerCharacter;
struct CombatExchange;

// The value clamped into the i32 range (numbers from stages and saves may be
// anything; sums of them are taken in 64 bits first).
int32_t ClampToInt32(int64_t value);
// Staves and ribbons: the holder does not strike back.
bool IsSupportWeaponKind(int32_t kind);
bool InWeaponRange(int32_t distance, int32_t rangeMin, int32_t rangeMax);
// The enemy of the battle field with that listIndex, the player with that id;
// null when there is none.
CEnemyCharacter* CombatEnemy(int32_t listIndex);
CPlayerCharacter* CombatPlayer(int32_t id);
// Starts an exchange at state 1 with every per-exchange value cleared.
void BeginCombatExchange(CombatExchange& exchange);
