#include "screens/prep_scene.h"

PrepScene g_PrepScene;

void InitPrepScene() { g_PrepScene = PrepScene{}; }

void ResetPrepScene() {
  PrepScene& s = g_PrepScene;
  const PrepScene start{};
  s.mode = start.mode;
  s.menuCursor = start.menuCursor;
  s.frameCounter = start.frameCounter;
  s.unitCursor = start.unitCursor;
  s.itemMenuCursor = start.itemMenuCursor;
  s.itemMode = start.itemMode;
  s.itemCursor = start.itemCursor;
  s.partnerItemCursor = start.partnerItemCursor;
  s.listY = start.listY;
  s.listAlpha = start.listAlpha;
  s.bagTab = start.bagTab;
  s.holdCounter = start.holdCounter;
  s.repeatDelay = start.repeatDelay;
  s.repeatInterval = start.repeatInterval;
  for (int32_t t = 0; t < kBagTabCount; ++t) {
    s.tabTop[t] = start.tabTop[t];
    s.tabCursors[t] = start.tabCursors[t];
  }
}

// The screen's update comes with the screen itself.
void UpdatePrepScene() {}
void DrawPrepMenu() {}
void UpdateSortieSelect() {}
void DrawSortieSelect() {}
void ResetPrepSprites() {}
void RenderPrepScene() {}
