#include "battle/combat/combat_window.h"

// The combat window's layouts come with their own code.
void DrawCombatWindow(CombatExchange&) {}
