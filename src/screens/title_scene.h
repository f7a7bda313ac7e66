// The title screen (scene 0) with its menu and sub-screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The title's state. Sub-screens hand control back by writing titleMode and
// frameCount directly.
struct TitleScene {
  int32_t cursor = 0;          // selected menu entry, 0 to 4
  int32_t titleMode = 0;       // 0 menu, 1 slot selection, 2 configuration, 5 key configuration
  int32_t highlightAlpha = 0;  // alpha of the bar under the selected entry, 0 to 255
  int32_t outerAngle = 0;      // rotation of the outer circle (65536 = one turn)
  int32_t innerAngle = 0;      // rotation of the inner circle
  int32_t frameCount = 0;      // frames since the title or a sub-screen was entered, up to 100000
};

extern TitleScene g_TitleScene;

enum TitleMode : int32_t {
  TITLE_MODE_MENU = 0,
  TITLE_MODE_SLOT_SELECT = 1,
  TITLE_MODE_CONFIG = 2,
  TITLE_MODE_KEY_CONFIG = 5,
};

constexpr int32_t kTitleFrameCountLimit = 100000;
constexpr int32_t kBandSpriteSlot = 40;

// Loads the title's six pictures into their sprite slots (start-up only).
void LoadTitleImages();
// The six pictures' paths, in the order LoadTitleImages loads them.
std::vector<std::string> TitleImagePaths();
// Resets the title: state, slot scan, uncovering wipe, title music.
void InitTitleScene();
// Per-frame update and drawing of scene 0.
void UpdateTitleScene();
// The menu's keys (title mode 0).
void UpdateTitleMenu();
// Begins the batches, queues the whole title frame and renders it.
void DrawTitleFrame();
// The circles, the menu entries with their highlight and the help line.
void DrawTitleMenu();
void ResetTitleSprites();
void RenderTitleSprites();

// Band helpers the other screens share (queued into sprite slot 40).
void DrawTitleBackground(TitleScene& title);
void DrawTitleBands();
void DrawTopBand();
void DrawHelpBand();
void DrawBottomBand();
