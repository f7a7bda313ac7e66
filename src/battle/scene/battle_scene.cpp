// The battle phase machine: one step per frame over the battle phase, with
// the grid rebuild, camera and traps before the phase's work and the drawing,
// the survivor count and the end checks after it.
#include "battle/scene/battle_scene.h"

#include <algorithm>

#include "assets/music.h"
#include "assets/screen_wipe.h"
#include "assets/sound_table.h"
#include "battle/ai/enemy_turn.h"
#include "battle/combat/combat_exchange.h"
#include "battle/combat/combat_window.h"
#include "battle/field/battle_field.h"
#include "battle/field/trap.h"
#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_hud.h"
#include "battle/scene/map_cursor.h"
#include "battle/scene/phase_banner.h"
#include "battle/scene/system_menu.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "input/input.h"
#include "kit/luna.h"
#include "save/system_data.h"

BattleScene g_BattleScene;

namespace {

constexpr int32_t kBattleBgm = 4;
constexpr int32_t kBannerFrames = 90;
constexpr int32_t kLeavingFrames = 60;
// How far the banners lower the music, in volume points.
constexpr int32_t kBannerDip = 30;

// Fades the music to a volume setting (0-100) over the given seconds. A dip
// below a low setting stops at silence rather than asking for a negative gain.
void FadeMusicTo(int32_t volume, float seconds) {
  if (MusicPlayer == nullptr) return;
  const float target = static_cast<float>(std::max(volume, 0)) / 100.0f;
  MusicPlayer->FadeVolume(0.0f, seconds, target, 0);
}

void StartPlayerPhase(BattleScene& scene) {
  PutMapCursorOnFirstPlayer();
  scene.phaseFrame = 0;
  scene.phase = PHASE_PLAYER_BANNER;
  PhaseBanner& banner = g_PhaseBanner;
  banner.bandX = 1280.0f;
  banner.bandY = 310.0f;
  banner.labelX = 320.0f;
  banner.labelY = 310.0f;
  banner.bandAlpha = 255;
  banner.labelAlpha = 0;
  banner.innerAngle = 0;
  banner.outerAngle = 16384;
}

void UpdatePlayerBanner(BattleScene& scene) {
  if (scene.phaseFrame == 1) {
    PlaySe(SE_PHASESTART_PLAYER);
    SystemData.bannerBgmVolume = SystemData.bgmVolume;
    FadeMusicTo(SystemData.bgmVolume - kBannerDip, 0.5f);
  }
  if (scene.phaseFrame >= kBannerFrames) {
    FadeMusicTo(SystemData.bannerBgmVolume, 0.5f);
    scene.phaseFrame = 0;
    scene.phase = PHASE_FREE_CURSOR;
  }
}

void UpdateFreeCursor() {
  UpdateFreeCursorPhase();
  for (CPlayerCharacter* p : g_BattleField.players) {
    if (p != nullptr && p->deployed == 1) p->UpdateBattleStats();
  }
  for (CEnemyCharacter* e : g_BattleField.enemies) {
    if (e != nullptr && e->dead == 0) e->UpdateBattleStats();
  }
}

void UpdateStatusWindowPhase(BattleScene& scene) {
  if (InputMasks.pressed & (kButtonCancel | kButtonStatus)) {
    PlaySe(SE_FOCUS_CANCEL);
    scene.phase = PHASE_FREE_CURSOR;
    g_HelpCursor.index = 0;
  }
}

void UpdateCommandPhase() {
  g_CombatExchange.unit2Side = 0;
  if (CPlayerCharacter* p = ChosenPlayer()) {
    p->BuildCommandList();
    p->UpdateCommandMenu();
  }
}

void StartEnemyPhase(BattleScene& scene) {
  scene.phaseFrame = 0;
  ResetPlayersForPhase(g_BattleField);
  ResetPhaseBanner();
  scene.phase = PHASE_ENEMY_BANNER;
  for (CEnemyCharacter* e : g_BattleField.enemies) {
    if (e != nullptr && e->dead == 0) e->rangeShown = 0;
  }
}

void UpdateEnemyBanner(BattleScene& scene) {
  // The dip goes from the volume the last player banner stored.
  if (scene.phaseFrame == 1) {
    PlaySe(SE_PHASESTART_ENEMY);
    FadeMusicTo(SystemData.bannerBgmVolume - kBannerDip, 0.3f);
  }
  if (scene.phaseFrame >= kBannerFrames) {
    FadeMusicTo(SystemData.bannerBgmVolume, 0.5f);
    scene.phaseFrame = 0;
    scene.phase = PHASE_ENEMY_TURN;
    ResetEnemiesActed();
    EnemyTurnState& turn = g_BattleField.enemyTurn;
    turn.enemyTurnStep = 0;
    turn.actingEnemy = 0;
    turn.targetPlayer = 0;
    turn.currentScore = 0;
    turn.bestScore = -100;
  }
}

// The phase's own work. Phases 1 to 4 and 6 go on with the phase they leave
// behind, from 6 onward, so a phase they enter (6 after the walk, 7 from the
// command menu, 9 from the free cursor) runs its first frame at once; every
// other phase's work ends the frame's dispatch.
void RunPhaseWork(BattleScene& scene) {
  switch (scene.phase) {
    case PHASE_PLAYER_START:
      StartPlayerPhase(scene);
      return;
    case PHASE_PLAYER_BANNER:
      UpdatePlayerBanner(scene);
      break;
    case PHASE_FREE_CURSOR:
      UpdateFreeCursor();
      break;
    case PHASE_PATH_INPUT:
      UpdateMovePathPhase();
      break;
    case PHASE_MOVE:
      UpdatePlayerMoveAnimation();
      break;
    case PHASE_STATUS:
      UpdateStatusWindowPhase(scene);
      return;
    default:
      break;
  }
  if (scene.phase == PHASE_COMMAND) UpdateCommandPhase();
  switch (scene.phase) {
    case PHASE_FORECAST:
      UpdateCombatForecast(g_CombatExchange);
      return;
    case PHASE_EXCHANGE:
      UpdateCombatExchange(g_CombatExchange);
      return;
    case PHASE_SYSTEM_MENU:
      UpdateSystemMenu(scene);
      return;
    case PHASE_ENEMY_START:
      StartEnemyPhase(scene);
      return;
    case PHASE_ENEMY_BANNER:
      UpdateEnemyBanner(scene);
      return;
    case PHASE_ENEMY_TURN:
      UpdateEnemyTurn(g_BattleField);
      return;
    case PHASE_ENEMY_END:
      scene.phaseFrame = 0;
      scene.phase = PHASE_ENEMY_END2;
      ResetEnemiesActed();
      return;
    case PHASE_ENEMY_END2:
      scene.phaseFrame = 0;
      scene.phase = PHASE_PLAYER_START;
      return;
    case PHASE_GAME_OVER:
      UpdateGameOverPhase(scene);
      return;
    case PHASE_TRIAL_END:
      UpdateTrialEndPhase(scene);
      return;
    default:  // 19 (leaving), and 13 and 16 to 18, which nothing enters
      return;
  }
}

}  // namespace

void StartBattle() {
  BattleScene& scene = g_BattleScene;
  scene.phaseFrame = 0;
  scene.phase = PHASE_PLAYER_START;
  scene.confirmOpen = 0;
  scene.menuCursor = 0;
  scene.leaving = 0;
  // Nothing of an earlier battle holds a character: no unit starts fallen or
  // caught (a loaded battle gets its own state from its mid-battle file).
  for (CPlayerCharacter* p : g_BattleField.players) {
    if (p == nullptr) continue;
    p->status = kStatusFree;
    p->spareStatus = 0;
    p->dead = 0;
  }
  // The enemy banner dips from the volume the player banner stores; a
  // battle whose first player banner is skipped still has one to go back to.
  SystemData.bannerBgmVolume = SystemData.bgmVolume;
  ResetCombatExchange(g_CombatExchange);
  LoadStage();
  ResetMapCursor();
  StartScreenWipe(ScreenWipe.type == 7 ? 1 : 0);
  SelectBgm(kBattleBgm);
}

void UpdateBattleScene() {
  BattleScene& scene = g_BattleScene;
  BattleField& field = g_BattleField;
  RebuildOccupancyGrids(field);
  UpdateBattleCamera();
  ++scene.phaseFrame;
  for (size_t i = 0; i < field.traps.size(); ++i) {
    CTrapBaseObject* trap = field.traps[i];
    if (trap != nullptr && trap->removed == 0) trap->Update();
  }
  RunPhaseWork(scene);
  DrawBattleScene(scene);
  CountSurvivors(field);
  if (field.liveEnemyCount <= 0 && scene.phase != PHASE_TRIAL_END) {
    scene.endAlphaA = 0;
    scene.endAlphaB = 0;
    scene.phaseFrame = 0;
    scene.endBandAlpha = 255;
    scene.phase = PHASE_TRIAL_END;
  }
  if (scene.leaving == 1 && scene.phaseFrame >= kLeavingFrames) ReturnToTitleFromBattle(scene);
}

void DrawBattleScene(BattleScene& scene) {
  BattleField& field = g_BattleField;
  ResetBattleSprites();
  DrawMapBackground();
  DrawMapCursor();
  for (size_t i = 0; i < field.traps.size(); ++i) {
    CTrapBaseObject* trap = field.traps[i];
    if (trap != nullptr && trap->removed == 0) trap->Draw();
  }
  if (scene.phase == PHASE_PLAYER_BANNER) DrawPlayerPhaseBanner();
  switch (scene.phase) {
    case PHASE_PATH_INPUT:
      DrawMovePathArrows();
      break;
    case PHASE_STATUS:
      DrawUnitStatusWindows();
      break;
    case PHASE_COMMAND:
      if (CPlayerCharacter* p = ChosenPlayer()) p->DrawCommandMenu();
      break;
    case PHASE_FORECAST:
    case PHASE_EXCHANGE:
      DrawCombatWindow(g_CombatExchange);
      break;
    case PHASE_SYSTEM_MENU:
      DrawSystemMenu(scene);
      break;
    case PHASE_ENEMY_BANNER:
      DrawEnemyPhaseBanner();
      break;
    case PHASE_ENEMY_TURN:
      // The enemy's own exchange.
      if (field.enemyTurn.enemyTurnStep == 6) DrawCombatWindow(g_CombatExchange);
      break;
    case PHASE_GAME_OVER:
      DrawGameOver(scene);
      break;
    case PHASE_TRIAL_END:
      DrawTrialEnd(scene);
      break;
    default:
      break;
  }
  DrawBattleUnits();
  if (scene.phase != PHASE_TRIAL_END) DrawBattleHud();
  DrawScreenWipe();
  UpdateBattleSprites();
  if (Luna3D::BeginScene()) RenderBattleSprites();
}
