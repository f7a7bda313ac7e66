#include "screens/title_scene.h"

#include "assets/sprite_table.h"
#include "kit/luna.h"

TitleScene g_TitleScene;

namespace {

constexpr float kZ = 32767.0f;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;

void DrawBand(LunaRect src, LunaRect dst, float z) {
  LunaSprite::DrawQuad(SlotSprite(kBandSpriteSlot), dst, z, src, kOpaque, 1);
}

}  // namespace

void LoadTitleImages() {
  SpriteSlot* slots = SpriteTable.data();
  if (SpriteTable.size() < 13) return;
  loadSprite("img/system/title/titlebg.png", slots[0], 600);
  loadSprite("img/system/title/titlebg2.png", slots[1], 600);
  loadSprite("img/system/title/titlecircle_i.png", slots[2], 300);
  loadSprite("img/system/title/titlecircle_o.png", slots[3], 300);
  loadSprite("img/system/title/title_system.png", slots[4], 600);
  loadSprite("img/system/title/config.png", slots[12], 600);
}

// The title's state, menu and drawing come with the title screen itself.
void InitTitleScene() {}
void UpdateTitleScene() {}
void UpdateTitleMenu() {}
void DrawTitleFrame() {}
void DrawTitleMenu() {}
void ResetTitleSprites() {}
void RenderTitleSprites() {}

// The background sits a little further back while a sub-screen is open, so
// the sub-screen's own pictures at the common depth lie over it.
void DrawTitleBackground(TitleScene& title) {
  const float z = title.titleMode == TITLE_MODE_MENU ? kZ : kZ + 100.0f;
  LunaSprite::DrawQuad(SlotSprite(0), LunaRect{0, 50, 1280, 720}, z, LunaRect{0, 0, 1280, 720},
                       kOpaque, 1);
}

void DrawTitleBands() {
  DrawTopBand();
  DrawBand(LunaRect{0, 61, 1280, 153}, LunaRect{0, 567, 1280, 153}, kZ);
}

void DrawTopBand() { DrawBand(LunaRect{0, 0, 1280, 59}, LunaRect{0, 0, 1280, 59}, kZ); }

// The help band lies behind the help texts drawn over it.
void DrawHelpBand() { DrawBand(LunaRect{0, 215, 1280, 74}, LunaRect{0, 646, 1280, 74}, 32828.0f); }

void DrawBottomBand() { DrawBand(LunaRect{0, 290, 1280, 60}, LunaRect{0, 660, 1280, 60}, kZ); }
