// Calls the traps make into the battle effects, whose module comes later.
// Until it does, a do-nothing definition (weak, in trap.cpp) stands in, and
// the effects module's own definition replaces it at link time.
#pragma once

#include <cstdint>

struct BattleField;

// Starts a battle effect at map pixel (x, y): kind 5 is the trap alert.
void SpawnEffect(BattleField& field, float x, float y, int32_t kind, float value, float speedX);
