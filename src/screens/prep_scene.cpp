// The preparation screen: its menu, the sortie selection and the map mode.
// The item screen lives in item_screen.cpp.
#include "screens/prep_scene.h"

#include <vector>

#include "assets/font_table.h"
#include "assets/screen_wipe.h"
#include "assets/sprite_table.h"
#include "battle/field/battle_field.h"
#include "battle/scene/battle_hud.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "frame/scene.h"
#include "input/input.h"
#include "screens/item_screen.h"
#include "text/font_sprite.h"

PrepScene g_PrepScene;

namespace {

constexpr int32_t kPrepSheet = 17;  // hensei.png: menu, sortie and item screen
constexpr int32_t kMapWindow = 35;  // mapwindow.png: the sortie's side window
constexpr float kPanelZ = 32772;
constexpr float kTextZ = 32767;
constexpr uint32_t kBlack = 0xFF000000;
constexpr int32_t kFrameCounterWrap = 1000000;

// The batches the screen fills each frame, in the order they are rendered;
// the fonts come after the sprites and the wipe last.
constexpr int32_t kPrepSpriteSlots[] = {15, 34, 32, 42, 43, 41, 17, 54, 11, 35, 38, 51, 52, 53, 50};
constexpr int32_t kPrepFontCount = 5;

// Whether the battle this screen prepares has been set up since the screen
// was opened. The screen opens only from a loaded slot, which brings the
// party and its items but no stage; the first frame sets the battle up from
// the stage so the map mode shows the real map with the party on its cells,
// and the battle entered through the last menu entry finds its enemies and
// keeps the formation and the items the preparation changed.
bool g_battleSetUp = false;

LFONTSPRITE Font(int32_t slot) {
  return slot < static_cast<int32_t>(FontTable.size()) ? FontTable[slot] : nullptr;
}

void ForEachPrepBatch(void (*sprite)(LSPRITE), void (*font)(LFONTSPRITE)) {
  for (int32_t slot : kPrepSpriteSlots) sprite(SlotSprite(slot));
  for (int32_t f = 0; f < kPrepFontCount; ++f) font(Font(f));
  sprite(SlotSprite(kWipeSpriteSlot));
}

// The characters of the sortie list: those in the party, in players order.
std::vector<CPlayerCharacter*> SortieList() {
  std::vector<CPlayerCharacter*> list;
  for (CPlayerCharacter* p : g_BattleField.players) {
    if (p != nullptr && p->inParty == 1) list.push_back(p);
  }
  return list;
}

void UpdatePrepMenu() {
  PrepScene& s = g_PrepScene;
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonDown) ++s.menuCursor;
  if (pressed & kButtonUp) --s.menuCursor;
  if (s.menuCursor >= kPrepMenuEntries) s.menuCursor = 0;
  if (s.menuCursor < 0) s.menuCursor = kPrepMenuEntries - 1;
  if (!(pressed & kButtonDecide)) return;
  switch (s.menuCursor) {
    case 0: s.mode = PREP_SORTIE; break;
    case 1: s.mode = PREP_MAP; break;
    case 2: s.mode = PREP_ITEMS; break;
    case 6:
      // Into the battle set up when the screen opened; the next opening of
      // the screen sets up its battle again.
      CurrentScene = SCENE_BATTLE;
      g_battleSetUp = false;
      break;
    default: break;  // entries 3 to 5 have no action
  }
}

}  // namespace

void InitPrepScene() {
  g_PrepScene = PrepScene{};
  g_battleSetUp = false;
}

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

void UpdatePrepScene() {
  PrepScene& s = g_PrepScene;
  if (!g_battleSetUp) {
    // Also uncovers the screen after the slot screen's covering wipe.
    StartBattle();
    g_battleSetUp = true;
  }

  if (++s.frameCounter >= kFrameCounterWrap) s.frameCounter = 0;
  for (CPlayerCharacter* p : g_BattleField.players) {
    if (p != nullptr && p->inParty == 1) p->UpdateBattleStats();
  }

  ResetPrepSprites();
  DrawMapBackground();
  DrawBattleUnits();
  if (g_BattleScene.phase != PHASE_TRIAL_END) DrawBattleHud();
  switch (s.mode) {
    case PREP_MENU: DrawPrepMenu(); break;
    case PREP_SORTIE: DrawSortieSelect(); break;
    case PREP_MAP:
      DrawMapCursor();
      DrawFormationSwapHighlight();
      DrawUnitStatusWindows();
      break;
    case PREP_ITEMS: DrawItemScreen(); break;
    default: break;
  }
  DrawScreenWipe();
  RenderPrepScene();

  switch (s.mode) {
    case PREP_MENU: UpdatePrepMenu(); break;
    case PREP_SORTIE: UpdateSortieSelect(); break;
    case PREP_MAP:
      MoveMapCursor();
      UpdateFormationSwap();
      break;
    case PREP_ITEMS: UpdateItemScreen(); break;
    default: break;
  }
}

void DrawPrepMenu() {
  const PrepScene& s = g_PrepScene;
  DrawSlotQuad(kPrepSheet, {166, 0, 388, 720}, kPanelZ, {0, 0, 388, 720});
  DrawSlotQuad(kPrepSheet, {156, 11, 800, 146}, kPanelZ, {0, 720, 800, 146});
  for (int32_t k = 0; k < kPrepMenuEntries; ++k) {
    DrawSlotQuad(kPrepSheet, {266, 135.0f + 68 * k, 200, 40}, kPanelZ,
                 {1766, 40.0f * k, 200, 40});
  }
  const int32_t c = s.menuCursor;
  DrawSlotQuad(kPrepSheet, {191, 97.0f + 68 * c, 340, 110}, kPanelZ,
               {0, 866.0f + 110 * c, 340, 110});
}

void UpdateSortieSelect() {
  PrepScene& s = g_PrepScene;
  const std::vector<CPlayerCharacter*> list = SortieList();
  const int32_t n = static_cast<int32_t>(list.size());
  const ButtonMask pressed = InputMasks.pressed;
  if (pressed & kButtonDown) s.sortieCursor += 2;
  if (pressed & kButtonUp) s.sortieCursor -= 2;
  if (pressed & kButtonLeft) s.sortieCursor -= 1;
  if (pressed & kButtonRight) s.sortieCursor += 1;
  if (s.sortieCursor > n - 1) s.sortieCursor = 0;
  if (s.sortieCursor < 0) s.sortieCursor = n - 1;
  // An empty list keeps the cursor on position 0 rather than -1.
  if (n == 0) s.sortieCursor = 0;

  if ((pressed & kButtonDecide) && n > 0) {
    CPlayerCharacter* p = list[static_cast<size_t>(s.sortieCursor)];
    // The two leads always go into battle.
    if (p->id != PLAYER_GRITS && p->id != PLAYER_RIA) p->deployed = p->deployed == 0 ? 1 : 0;
  }
  if (pressed & kButtonCancel) s.mode = PREP_MENU;
}

void DrawSortieSelect() {
  const PrepScene& s = g_PrepScene;
  DrawSlotQuad(kPrepSheet, {166, 0, 508, 720}, kPanelZ, {389, 0, 508, 720});
  DrawSlotQuad(kMapWindow, {1078, 0, 202, 722}, 32817, {0, 296, 202, 722});
  const std::vector<CPlayerCharacter*> list = SortieList();
  for (size_t p = 0; p < list.size(); ++p) {
    const int32_t x = 230 + 200 * static_cast<int32_t>(p % 2);
    const int32_t y = 166 + 42 * static_cast<int32_t>(p / 2);
    DrawFontText(FONT_BLACK20, list[p]->name, x + 50, y, kTextZ, kBlack);
    const int32_t deployed = list[p]->deployed;
    if (deployed != 0) {
      const float badgeY = deployed == 1 ? 34 : 60;
      DrawSlotQuad(kPrepSheet, {static_cast<float>(x), static_cast<float>(y), 42, 26}, kPanelZ,
                   {1966, badgeY, 42, 26});
    }
  }
  const int32_t c = s.sortieCursor;
  DrawSlotQuad(kPrepSheet, {260.0f + 200 * (c % 2), 160.0f + 42 * (c / 2), 153, 39}, kPanelZ,
               {1766, 280, 153, 39});
  // Only a position that exists has a status screen: the list may be empty,
  // and the cursor may still stand where a larger party left it.
  if (c >= 0 && c < static_cast<int32_t>(list.size())) {
    list[static_cast<size_t>(c)]->DrawStatusScreen();
  }
  DrawSlotQuad(kPrepSheet, {165, 9, 340, 110}, kPanelZ, {0, 866, 340, 110});
}

void ResetPrepSprites() {
  ForEachPrepBatch(LunaSprite::Begin, [](LFONTSPRITE f) { LunaFontSprite::Begin(f, 0); });
}

void RenderPrepScene() {
  ForEachPrepBatch(LunaSprite::End, LunaFontSprite::End);
  if (!Luna3D::BeginScene()) return;
  Luna3D::SetBlendMode(1);
  ForEachPrepBatch(LunaSprite::Render, LunaFontSprite::Render);
  Luna3D::EndScene();
}
