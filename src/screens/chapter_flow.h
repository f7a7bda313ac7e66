// The chapter flow and its two screens: the trial greeting (scene 4) and the
// chapter card (scene 5).
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kChapterTableSize = 30;

// Where the game stands in its story; the battle HUD and the slot screen read
// the chapter labels and titles.
struct ChapterProgress {
  int32_t chapter = 0;    // chapter index (only chapter 0 exists)
  int32_t step = 0;       // 0 greeting, 1 chapter card, 5 battle running
  int32_t hudNumber = 1;  // number shown by the battle HUD
  uint8_t sceneDone = 0;  // set by a story screen once its fade-out has run
  std::string chapterLabel[kChapterTableSize];
  std::string chapterTitle[kChapterTableSize];
};

extern ChapterProgress g_ChapterProgress;

// The state of one story screen (greeting or chapter card).
struct StoryScreen {
  uint8_t fadingOut = 0;  // decide has started the fade-out
  int32_t frame = 0;      // frames since the screen or its fade-out started
  int32_t alpha = 0;      // fade-in alpha of its pictures and text
};
struct TrialGreetingScene : StoryScreen {};
struct ChapterTitleScene : StoryScreen {};

extern TrialGreetingScene g_TrialGreetingScene;
extern ChapterTitleScene g_ChapterTitleScene;

enum ChapterStep : int32_t {
  CHAPTER_STEP_GREETING = 0,
  CHAPTER_STEP_CARD = 1,
  CHAPTER_STEP_BATTLE = 5,
};

// Static set-up: both tables filled, hudNumber 1, chapter, step and sceneDone 0.
void InitChapterTables();

// Runs before the scene while a game is in progress; may change CurrentScene.
void AdvanceChapterFlow();
void UpdateTrialGreetingScene();
void UpdateChapterTitleScene();
void DrawTrialGreetingScene();
void DrawChapterTitleScene();
void ResetTrialGreetingSprites();
void RenderTrialGreetingScene();
void RenderChapterTitleScene();
