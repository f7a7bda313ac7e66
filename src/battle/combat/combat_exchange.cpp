#include "battle/combat/combat_exchange.h"

CombatExchange g_CombatExchange;

// The set-up, forecast, exchange and window come with their own code.
void ResetCombatWindowLayout() {}
void ResetCombatExchange(CombatExchange&) {}
void SetupCombatExchange(CombatExchange&) {}
void UpdateCombatForecast(CombatExchange&) {}
void UpdateCombatExchange(CombatExchange&) {}
void FinishCombatExchange(CombatExchange&) {}
