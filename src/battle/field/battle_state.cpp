#include "battle/field/battle_state.h"

PrepSceneMode g_PrepSceneMode;
