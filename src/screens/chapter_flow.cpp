#include "screens/chapter_flow.h"

#include "battle/stage/stage_setup.h"

// The chapter flow and its screens come with their own code.
void AdvanceChapterFlow() {}
void UpdateTrialGreetingScene() {}
void UpdateChapterTitleScene() {}

// The chapter progress record comes with the chapter flow; this edition has
// only chapter 0.
int32_t CurrentChapterIndex() { return 0; }
