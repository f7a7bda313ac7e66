#include "screens/title_scene.h"

#include "assets/font_table.h"
#include "assets/music.h"
#include "assets/screen_wipe.h"
#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "frame/application.h"
#include "frame/scene.h"
#include "input/input.h"
#include "kit/luna.h"
#include "save/slot_file.h"
#include "save/system_data.h"
#include "screens/config_screen.h"
#include "screens/key_config.h"
#include "screens/slot_select.h"
#include "text/font_sprite.h"

TitleScene g_TitleScene;

namespace {

constexpr float kZ = 32767.0f;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr int32_t kMenuEntryCount = 5;
// The slot file is read this many frames after the choice, once the covering
// wipe has closed.
constexpr int32_t kSlotLoadDelay = 60;

// What the menu's help line says for each entry, and where it starts.
struct MenuHelp {
  const char* text;
  int32_t x;
};
const MenuHelp kMenuHelp[kMenuEntryCount] = {
    {"ゲームを始めます。", 570},
    {"中断からはじめます…が、えらべません。", 450},
    {"ゲームの基本的な設定を変更します", 470},
    {"絆会話を振り返ります…が、まだえらべません。", 400},
    {"ゲームを終了します。お疲れ様でした。", 440},
};

// Batches the title begins, ends and renders every frame.
const int32_t kTitleSprites[] = {0, 1, 2, 3, 4, 12, 14, 11, 40, 60};
const int32_t kTitleFonts[] = {FONT_WHITE, FONT_BLOWN, FONT_BLACK20, FONT_BLACK18, FONT_WHITE22};

uint32_t White(int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu; }

void DrawBand(LunaRect src, LunaRect dst, float z) {
  LunaSprite::DrawQuad(SlotSprite(kBandSpriteSlot), dst, z, src, kOpaque, 1);
}

LFONTSPRITE Font(int32_t slot) {
  return slot >= 0 && static_cast<size_t>(slot) < FontTable.size() ? FontTable[size_t(slot)]
                                                                    : nullptr;
}

const SlotPicture kTitleImages[] = {
    {0, "img/system/title/titlebg.png", 600},
    {1, "img/system/title/titlebg2.png", 600},
    {2, "img/system/title/titlecircle_i.png", 300},
    {3, "img/system/title/titlecircle_o.png", 300},
    {4, "img/system/title/title_system.png", 600},
    {12, "img/system/title/config.png", 600},
};

}  // namespace

void LoadTitleImages() {
  SpriteSlot* slots = SpriteTable.data();
  if (SpriteTable.size() < 13) return;
  for (const SlotPicture& image : kTitleImages) {
    loadSprite(image.path, slots[image.slot], image.vertices);
  }
}

std::vector<std::string> TitleImagePaths() {
  std::vector<std::string> paths;
  for (const SlotPicture& image : kTitleImages) paths.push_back(image.path);
  return paths;
}

void InitTitleScene() {
  g_TitleScene = TitleScene{};
  GameInProgress = 0;
  ScanSaveSlots();
  StartScreenWipe(0);
  SelectBgm(1);
}

void UpdateTitleScene() {
  TitleScene& t = g_TitleScene;
  if (t.frameCount < kTitleFrameCountLimit) ++t.frameCount;
  // The frame shows the state from before this frame's keys.
  DrawTitleFrame();
  switch (t.titleMode) {
    case TITLE_MODE_CONFIG:
    case TITLE_MODE_KEY_CONFIG:
      if (t.titleMode == TITLE_MODE_CONFIG) {
        UpdateConfigScreen();
      } else {
        KeyConfigManager.Update();
      }
      // The back entry returns to the menu, which takes the same keys at
      // once; it has just reset frameCount, so the decide that closed the
      // screen cannot open it again.
      if (t.titleMode == TITLE_MODE_MENU) UpdateTitleMenu();
      break;
    case TITLE_MODE_SLOT_SELECT:
      UpdateSlotSelect();
      // The choice is taken back before the load, so the slot is read once
      // whichever way the load goes (saved game or new game), even if the
      // title keeps running afterwards.
      if (SystemData.slotChosen == 1 && t.frameCount >= kSlotLoadDelay) {
        SystemData.slotChosen = 0;
        LoadSlotFile();
        // A slot whose scene is the title leaves the title running: uncover
        // it, or the slot screen would go on working under the closed wipe.
        if (CurrentScene == SCENE_TITLE) StartScreenWipe(0);
      }
      break;
    case TITLE_MODE_MENU:
      UpdateTitleMenu();
      break;
    default:
      break;
  }
}

void UpdateTitleMenu() {
  TitleScene& t = g_TitleScene;
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonDown) {
    ++t.cursor;
    t.highlightAlpha = 40;
    PlaySe(SE_TITLE_FOCUS);
  }
  if (pressed & kButtonUp) {
    --t.cursor;
    t.highlightAlpha = 40;
    PlaySe(SE_TITLE_FOCUS);
  }
  if (t.cursor >= kMenuEntryCount) t.cursor = 0;
  if (t.cursor < 0) t.cursor = kMenuEntryCount - 1;
  if (!(pressed & kButtonDecide)) return;
  switch (t.cursor) {
    case 0: {
      SystemDataRecord& s = SystemData;
      s.slotTargetX = s.slotShownX = 74.0f;
      s.slotTargetY = s.slotShownY = 87.0f;
      s.slotChosen = 0;
      s.slotFrameStyle = 1;
      s.spareGlobalValue = 0;
      t.titleMode = TITLE_MODE_SLOT_SELECT;
      t.frameCount = 0;
      PlaySe(SE_TITLE_FOCUSDECIDE);
      break;
    }
    case 2:
      if (t.frameCount > 2) {
        t.titleMode = TITLE_MODE_CONFIG;
        t.frameCount = 0;
        PlaySe(SE_TITLE_FOCUSDECIDE);
        g_ConfigScreen.cursor = 0;
        KeyConfigManager.ResetCursor();
      }
      break;
    case 4:
      if (t.frameCount > 2) Application::Exit();
      break;
    default:
      break;  // resume and the conversations cannot be chosen yet
  }
}

void ResetTitleSprites() {
  for (int32_t slot : kTitleSprites) LunaSprite::Begin(SlotSprite(slot));
  for (int32_t font : kTitleFonts) LunaFontSprite::Begin(Font(font), 0);
  LunaSprite::Begin(SlotSprite(kWipeSpriteSlot));
}

void RenderTitleSprites() {
  for (int32_t slot : kTitleSprites) LunaSprite::End(SlotSprite(slot));
  for (int32_t font : kTitleFonts) LunaFontSprite::End(Font(font));
  LunaSprite::End(SlotSprite(kWipeSpriteSlot));
  if (!Luna3D::BeginScene()) return;
  Luna3D::SetBlendMode(1);
  for (int32_t slot : {0, 1, 2, 3, 4}) LunaSprite::Render(SlotSprite(slot));
  for (int32_t slot : {12, 14, 11, 40}) LunaSprite::Render(SlotSprite(slot));
  Luna3D::SetBlendMode(2);
  LunaSprite::Render(SlotSprite(60));
  Luna3D::SetBlendMode(1);
  for (int32_t font : kTitleFonts) LunaFontSprite::Render(Font(font));
  LunaSprite::Render(SlotSprite(kWipeSpriteSlot));
  Luna3D::EndScene();
}

void DrawTitleFrame() {
  TitleScene& t = g_TitleScene;
  ResetTitleSprites();
  DrawTitleBackground(t);
  t.outerAngle += 14;
  t.innerAngle -= 22;
  // Only the low 16 bits turn the circles; keep the counters from growing.
  t.outerAngle &= 0xFFFF;
  t.innerAngle &= 0xFFFF;
  switch (t.titleMode) {
    case TITLE_MODE_MENU:
      DrawTitleMenu();
      break;
    case TITLE_MODE_SLOT_SELECT:
      DrawSlotSelect();
      break;
    case TITLE_MODE_CONFIG:
      DrawConfigScreen(g_ConfigScreen);
      break;
    case TITLE_MODE_KEY_CONFIG:
      KeyConfigManager.Draw();
      break;
    default:
      break;
  }
  DrawScreenWipe();
  DrawTitleBands();
  RenderTitleSprites();
}

void DrawTitleMenu() {
  TitleScene& t = g_TitleScene;
  t.highlightAlpha += 10;
  if (t.highlightAlpha > 255) t.highlightAlpha = 255;
  const LunaRect circle{0, 0, 728, 728};
  const LunaRect circleAt{-54, 19, 728, 728};
  LunaSprite::DrawQuadRotated(SlotSprite(3), circleAt, kZ, circle, kOpaque, t.outerAngle, 1, 0, 0);
  LunaSprite::DrawQuadRotated(SlotSprite(2), circleAt, kZ, circle, kOpaque, t.innerAngle, 1, 0, 0);
  LSPRITE system = SlotSprite(4);
  LunaSprite::DrawQuad(system, LunaRect{0, 290.0f + 51.0f * float(t.cursor), 1280, 70}, kZ,
                       LunaRect{0, 214, 1280, 70}, White(t.highlightAlpha), 1);
  for (int32_t k = 0; k < kMenuEntryCount; ++k) {
    const float srcX = k == t.cursor ? 732.0f : 575.0f;
    LunaSprite::DrawQuad(system, LunaRect{883, 299.0f + 51.0f * float(k), 157, 45}, kZ,
                         LunaRect{srcX, 545.0f + 45.0f * float(k), 157, 45}, kOpaque, 1);
  }
  LunaSprite::DrawQuad(system, LunaRect{17, 69, 575, 594}, kZ, LunaRect{0, 284, 575, 594}, kOpaque,
                       1);
  LunaSprite::DrawQuad(system, LunaRect{548, 37, 705, 260}, kZ, LunaRect{575, 284, 705, 260},
                       kOpaque, 1);
  LunaSprite::DrawQuad(system, LunaRect{1087, 533, 186, 29}, kZ, LunaRect{889, 544, 186, 29},
                       kOpaque, 1);
  if (t.cursor >= 0 && t.cursor < kMenuEntryCount) {
    const MenuHelp& help = kMenuHelp[t.cursor];
    LunaFontSprite::DrawString(Font(FONT_BLACK20), help.text, help.x, 622, kZ, kOpaque);
  }
}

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
