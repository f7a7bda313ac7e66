#include "screens/chapter_flow.h"

// The chapter flow and its screens come with their own code.
void AdvanceChapterFlow() {}
void UpdateTrialGreetingScene() {}
void UpdateChapterTitleScene() {}
