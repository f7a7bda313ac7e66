#include "battle/field/battle_state.h"
