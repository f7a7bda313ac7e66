// The phase banners (a sweeping band, a fading label and two counter-turning
// rings over the first 90 frames of each side's phase) and the help line of
// the status window and the system menu.
#include "battle/scene/phase_banner.h"

#include <cstddef>
#include <iterator>

#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "battle/scene/battle_scene.h"
#include "battle/units/unit_draw.h"
#include "input/input.h"
#include "kit/luna.h"
#include "screens/title_scene.h"

// Animates both sides' phase banners from one shared PhaseBanner record, and runs the help pointer
// for the status window and the system menu. ResetPhaseBanner must run before a banner starts,
// because DrawBanner only adds to the band position, the label alpha and the ring angles each
// frame. DrawBanner picks every speed from the battle scene's phaseFrame. The help cursor keeps an
// index from 0 to 26 that picks the pointer spot and, for items 2 to 16, the text shown on the
// shared help line.
PhaseBanner g_PhaseBanner;
HelpCursor g_HelpCursor;

namespace {

constexpr int32_t kBannerSlot = 23;
constexpr int32_t kPointerSlot = 17;
constexpr int32_t kHelpFont = 2;
constexpr float kBannerZ = 32768;
constexpr float kRingZ = 32767;
constexpr float kHelpZ = 32767;
constexpr int32_t kLastHelpIndex = 26;

// What differs between the two sides' banners.
struct BannerSide {
  float direction;  // the band's motion: -1 leftward, +1 rightward
  LunaRect band;
  LunaRect label;
  int32_t outerRingSlot;
  int32_t innerRingSlot;
};
constexpr BannerSide kPlayerSide = {-1.0f, {0, 0, 800, 82}, {0, 246, 421, 111}, 27, 24};
constexpr BannerSide kEnemySide = {1.0f, {0, 82, 800, 82}, {0, 357, 421, 111}, 28, 25};

// The ring angles run on without end; they wrap as unsigned numbers, and
// only their low 16 bits reach the drawing.
int32_t TurnBy(int32_t angle, int32_t step) {
  // Signed overflow is undefined in C++, so the sum is taken in uint32_t and cast back.
  return static_cast<int32_t>(static_cast<uint32_t>(angle) + static_cast<uint32_t>(step));
}

void DrawBanner(const BannerSide& side) {
  PhaseBanner& b = g_PhaseBanner;
  const int32_t f = g_BattleScene.phaseFrame;
  float step = 0.0f;
  // Band speed by frame: 60 px for frames 0-15, 8 px for 16-39, a halt for 40-49 and 50 px from 50
  // on; frames 0-15 alone carry the band 960 px.
  if (f <= 15) step = 60.0f;
  else if (f <= 39) step = 8.0f;
  else if (f >= 50) step = 50.0f;
  b.bandX += side.direction * step;
  DrawSlotQuad(kBannerSlot, {b.bandX, b.bandY, 800, 82}, kBannerZ, side.band,
               WhiteWithAlpha(b.bandAlpha));

  // From frame 10 the label gains 20 a frame, up to 255. From frame 60 both lines run (+20 capped,
  // then -40), so it falls 20 a frame: 215 at frame 60, 15 at 70 and 0 at 71, where it stays.
  if (f >= 10 && (b.labelAlpha += 20) > 255) b.labelAlpha = 255;
  if (f >= 60 && (b.labelAlpha -= 40) < 0) b.labelAlpha = 0;
  DrawSlotQuad(kBannerSlot, {b.labelX, b.labelY, 421, 111}, kBannerZ, side.label,
               WhiteWithAlpha(b.labelAlpha));

  // The rings turn fast outside frames 16-59 and slowly inside them, the outer one forward and the
  // inner one backward. They share the label's alpha, so they fade with it.
  const bool slow = f >= 16 && f <= 59;
  b.outerAngle = TurnBy(b.outerAngle, slow ? 50 : 250);
  b.innerAngle = TurnBy(b.innerAngle, slow ? -40 : -220);
  const uint32_t ringColor = WhiteWithAlpha(b.labelAlpha);
  DrawSlotSpriteRotated(side.outerRingSlot, {46, -120, 974, 974}, kRingZ, {0, 0, 974, 974},
                        ringColor, b.outerAngle & 0xFFFF, 0.0f, 0.0f);
  DrawSlotSpriteRotated(side.innerRingSlot, {140, -30, 782, 782}, kRingZ, {0, 0, 782, 782},
                        ringColor, b.innerAngle & 0xFFFF, 0.0f, 0.0f);
}

struct PointerSpot {
  int32_t x, y;
};
// Where the pointer stands for each status-window item.
constexpr PointerSpot kStatusPointer[kLastHelpIndex + 1] = {
    {843, 192}, {814, 227}, {924, 227}, {964, 227}, {834, 257}, {814, 297}, {814, 322},
    {920, 297}, {920, 322}, {814, 367}, {814, 392}, {814, 417}, {814, 442}, {920, 367},
    {920, 392}, {920, 417}, {920, 442}, {818, 480}, {818, 505}, {818, 530}, {818, 555},
    {818, 580}, {880, 610}, {820, 640}, {820, 680}, {920, 640}, {920, 680},
};

// The status window's help texts for items 2 to 16.
constexpr const char* kStatusHelp[] = {
    "レベル。強さの目安になる",
    "経験値。敵と戦ったり味方を回復すると上がる。１００になるとレベルが１上がる",
    "体力。現在値/最大値　0になると倒れてしまう",
    "相手に与える攻撃力。武器なら力、魔法なら魔力に影響する",
    "これが高いほど相手に攻撃があたりやすい",
    "この確率でいつもより大きなダメージが与えられる必殺の一撃がでる",
    "これが高いほど相手の攻撃を避けやすい",
    "武器で相手に攻撃するときに大事",
    "魔法、杖を使うときに大事",
    "器用さ。命中率に影響する",
    "速さ。回避率に影響する。相手との速さに差があると追撃も可能。",
    "高いほうが、きっといろいろいいことある。",
    "武器攻撃をうけるダメージを軽減する",
    "魔法攻撃をうけるダメージを軽減する。状態異常を受ける杖の耐性にも",
    "移動できる距離",
};
constexpr int32_t kFirstTextedIndex = 2;

// The system menu's help texts, one per entry.
constexpr const char* kSystemMenuHelp[5] = {
    "自軍の状態が確認できます。",
    "現在の敵味方の勢力状態が確認できます。",
    "ゲームの設定を変更します。",
    "ゲームを中断してタイトルに戻ります。続きから始めることができます。",
    "自軍のターンを終了します。",
};

void StepHelpIndex(HelpCursor& help, int32_t by) {
  PlaySe(SE_CURSOR3);
  help.index += by;
}

// The help line, its band and the pointer.
void DrawHelpLine(HelpCursor& help) {
  // The text, the band and the pointer are drawn in this order.
  DrawFontText(kHelpFont, help.text, help.textX, help.textY, kHelpZ);
  DrawHelpBand();
  DrawHelpCursor(help);
}

}  // namespace

// The band starts at x -800 and the label fully transparent; nothing in this file changes
// bandAlpha from 255.
void ResetPhaseBanner() {
  PhaseBanner& b = g_PhaseBanner;
  b.bandX = -800.0f;
  b.bandY = 310.0f;
  b.labelX = 320.0f;
  b.labelY = 310.0f;
  b.bandAlpha = 255;
  b.labelAlpha = 0;
}

void DrawPlayerPhaseBanner() { DrawBanner(kPlayerSide); }
void DrawEnemyPhaseBanner() { DrawBanner(kEnemySide); }

void UpdateHelpCursor(HelpCursor& help) {
  const InputMaskWords m = InputMasks;
  if (m.pressed & kButtonDown) {
    StepHelpIndex(help, 1);
    help.holdFrames = 0;
  } else if (m.pressed & kButtonUp) {
    StepHelpIndex(help, -1);
    help.holdFrames = 0;
  }
  // Holding counts frames from the last press, and from frame 15 a step fires on every third
  // frame: 15, 18, 21 and so on.
  if (m.held & kButtonDown) {
    ++help.holdFrames;
    if (help.holdFrames >= 15 && help.holdFrames % 3 == 0) StepHelpIndex(help, 1);
  } else if (m.held & kButtonUp) {
    ++help.holdFrames;
    if (help.holdFrames >= 15 && help.holdFrames % 3 == 0) StepHelpIndex(help, -1);
  }
  // The index wraps both ways over the 27 pointer spots.
  if (help.index > kLastHelpIndex) help.index = 0;
  if (help.index < 0) help.index = kLastHelpIndex;
  help.textX = 60;
  help.textY = 670;
  help.pointerX = kStatusPointer[help.index].x;
  help.pointerY = kStatusPointer[help.index].y;
}

void DrawStatusHelp(HelpCursor& help) {
  const int32_t i = help.index - kFirstTextedIndex;
  // Items outside 2-16 keep whatever text was last set.
  if (i >= 0 && static_cast<size_t>(i) < std::size(kStatusHelp)) help.text = kStatusHelp[i];
  DrawHelpLine(help);
}

void PlaceSystemMenuCursor() {
  const int32_t entry = g_BattleScene.menuCursor;
  // An entry outside 0-4 leaves the pointer where it was; entry 0 sits at y 210 and entry 4 at
  // 350.
  if (entry < 0 || entry > 4) return;
  g_HelpCursor.pointerX = 10;
  g_HelpCursor.pointerY = 210 + 35 * entry;
}

void DrawSystemMenuHelp(HelpCursor& help) {
  const int32_t entry = g_BattleScene.menuCursor;
  if (entry >= 0 && entry < 5) help.text = kSystemMenuHelp[entry];
  DrawHelpLine(help);
}

void DrawHelpCursor(HelpCursor& help) {
  DrawSlotQuad(kPointerSlot,
               {static_cast<float>(help.pointerX), static_cast<float>(help.pointerY), 52, 34},
               kHelpZ, {1966, 0, 52, 34});
}
