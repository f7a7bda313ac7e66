// The combat record: one attack, heal, re-action or trap placement between
// two units, from the forecast to the result.
//
// Only the fields the command menu and its target choices write are here so
// far; the exchange adds the rest of the record.
#pragma once

#include <cstdint>

struct CombatExchange {
  int32_t targetKind = 0;    // unit 1 is: 1 an enemy, 0 an ally, 3 no unit (trap)
  int32_t firstStriker = 0;  // 1: unit 2 (the player) acts first
  int32_t distance = 99;     // Manhattan distance between the two units
  int32_t trapSlot = -1;     // unit 2's chosen trap slot
  int32_t unit1Id = 0;       // an enemy's listIndex or an ally's id
  int32_t unit2Id = 0;       // the acting player's id
};
extern CombatExchange g_CombatExchange;

// Puts the combat window's panels at their slide-in start.
void ResetCombatWindowLayout();
void ResetCombatExchange(CombatExchange& exchange);
void SetupCombatExchange(CombatExchange& exchange);
// Battle phase 7.
void UpdateCombatForecast(CombatExchange& exchange);
// Battle phase 8, and an enemy's exchange inside phase 12.
void UpdateCombatExchange(CombatExchange& exchange);
void FinishCombatExchange(CombatExchange& exchange);
