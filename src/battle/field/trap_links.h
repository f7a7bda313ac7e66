// Calls the traps make into the battle effects (defined with the effects in
// battle/scene/battle_effects.cpp).
#pragma once

#include <cstdint>

struct BattleField;

// Starts a battle effect at map pixel (x, y): kind 5 is the trap alert.
void SpawnEffect(BattleField& field, float x, float y, int32_t kind, float value, float speedX);
