// The current screen and the per-frame scene dispatcher.
#pragma once

#include <cstdint>

// Values of CurrentScene. 2, 6 and anything outside 0..7 run nothing.
enum SceneId : int32_t {
  SCENE_TITLE = 0,            // title with slot selection, configuration, key configuration
  SCENE_CONFIG = 1,           // configuration screen on its own (only from a slot file)
  SCENE_NONE_2 = 2,           // runs nothing
  SCENE_PREPARATION = 3,      // preparation (sortie) screen
  SCENE_TRIAL_GREETING = 4,   // trial greeting
  SCENE_CHAPTER_TITLE = 5,    // chapter card
  SCENE_NONE_6 = 6,           // runs nothing
  SCENE_BATTLE = 7,           // battle map
};

// The screen that runs this frame (a SceneId value, stored as a plain i32
// because slot files may carry any number).
extern int32_t CurrentScene;
// CurrentScene as the last scene update left it. Nothing reads it.
extern int32_t PreviousScene;
// While exactly 1, the dispatcher runs AdvanceChapterFlow before the scene.
extern uint8_t GameInProgress;

// Runs the chapter flow (while a game is in progress), then the current
// scene's update, then records PreviousScene.
void UpdateScene();

// The dispatch table, indexed by SceneId (null runs nothing), and the chapter
// flow step run before it. Tests put recorders in their place.
using SceneUpdateFn = void (*)();
constexpr int32_t kSceneTableSize = 8;
extern SceneUpdateFn SceneUpdateFunctions[kSceneTableSize];
extern SceneUpdateFn ChapterFlowFunction;
