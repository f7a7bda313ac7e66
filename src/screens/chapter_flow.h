// The chapter flow and its two screens: the trial greeting (scene 4) and the
// chapter card (scene 5).
#pragma once

// Runs before the scene while a game is in progress; may change CurrentScene.
void AdvanceChapterFlow();
void UpdateTrialGreetingScene();
void UpdateChapterTitleScene();
