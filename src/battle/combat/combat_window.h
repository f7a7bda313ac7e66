// The combat window: forecast and exchange panels.
#pragma once

struct CombatExchange;

void DrawCombatWindow(CombatExchange& exchange);
