#include "battle/field/battle_state.h"

BattleScene g_BattleScene;
MapCursor g_MapCursor;
BattleCamera g_BattleCamera;
HelpCursor g_HelpCursor;
PrepSceneMode g_PrepSceneMode;
