#include "screens/title_scene.h"

#include "assets/sprite_table.h"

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
void DrawTitleBackground(TitleScene&) {}
void DrawTitleBands() {}
void DrawTopBand() {}
void DrawHelpBand() {}
void DrawBottomBand() {}
