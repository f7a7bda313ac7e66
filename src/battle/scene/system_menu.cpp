#include "battle/scene/system_menu.h"

// The system menu and the end screens come with their own code.
void UpdateSystemMenu(BattleScene&) {}
void DrawSystemMenu(BattleScene&) {}
void UpdateGameOverPhase(BattleScene&) {}
void DrawGameOver(BattleScene&) {}
void UpdateTrialEndPhase(BattleScene&) {}
void DrawTrialEnd(BattleScene&) {}
void ReturnToTitleFromBattle(BattleScene&) {}
