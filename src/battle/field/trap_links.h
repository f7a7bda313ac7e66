// Calls the traps make into the battle effects.
#pragma once

#include "battle/scene/battle_effects.h"
