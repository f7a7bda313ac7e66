#include "battle/scene/battle_effects.h"

#include "battle/field/trap_links.h"

// The effect records and their pool come with the battle effects themselves.
void CreateEffectPool() {}
void SpawnEffect(BattleField&, float, float, int32_t, float, float) {}
