#include "frame/scene.h"

#include "battle/scene/battle_scene.h"
#include "screens/chapter_flow.h"
#include "screens/config_screen.h"
#include "screens/prep_scene.h"
#include "screens/title_scene.h"

int32_t CurrentScene = SCENE_TITLE;
int32_t PreviousScene = 0;
uint8_t GameInProgress = 0;

SceneUpdateFn SceneUpdateFunctions[kSceneTableSize] = {
    UpdateTitleScene,          // 0 title
    UpdateConfigScreen,        // 1 configuration on its own
    nullptr,                   // 2 nothing
    UpdatePrepScene,           // 3 preparation
    UpdateTrialGreetingScene,  // 4 trial greeting
    UpdateChapterTitleScene,   // 5 chapter card
    nullptr,                   // 6 nothing
    UpdateBattleScene,         // 7 battle map
};
SceneUpdateFn ChapterFlowFunction = AdvanceChapterFlow;

void UpdateScene() {
  if (GameInProgress == 1 && ChapterFlowFunction != nullptr) ChapterFlowFunction();
  // Read after the chapter flow, so a scene it chose runs in this same frame.
  const int32_t scene = CurrentScene;
  if (scene >= 0 && scene < kSceneTableSize && SceneUpdateFunctions[scene] != nullptr) {
    SceneUpdateFunctions[scene]();
  }
  PreviousScene = CurrentScene;
}
