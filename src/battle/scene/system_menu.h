// The battle's system menu (phase 9), game over (20), the trial end (21) and
// the return to the title.
#pragma once

struct BattleScene;

void UpdateSystemMenu(BattleScene& scene);
void DrawSystemMenu(BattleScene& scene);
void UpdateGameOverPhase(BattleScene& scene);
void DrawGameOver(BattleScene& scene);
void UpdateTrialEndPhase(BattleScene& scene);
void DrawTrialEnd(BattleScene& scene);
void ReturnToTitleFromBattle(BattleScene& scene);
