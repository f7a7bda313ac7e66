#include "battle/scene/battle_effects.h"

// The effect records and their pool come with the battle effects themselves.
void CreateEffectPool() {}
