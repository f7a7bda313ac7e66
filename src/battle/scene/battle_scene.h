// The battle map, scene 7: the phase machine over the battle phase, stepped
// once per frame, and the start of a battle.
#pragma once

#include <cstdint>

// The battle map's state machine word and the end-screen values. One global
// record; all fields are zero when the program starts.
struct BattleScene {
  int32_t menuCursor = 0;     // system-menu entry 0-4
  uint8_t confirmOpen = 0;    // 1 while the system menu's yes/no box is open
  int32_t confirmCursor = 0;  // yes/no box cursor: 0 yes, 1 no
  int32_t endAlphaA = 0;      // first and second fade-in of the end drawings
  int32_t endAlphaB = 0;
  int32_t endSlideA = 0;      // two slide positions of the game-over drawing
  int32_t endSlideB = 0;
  int32_t endBandAlpha = 0;   // fade-out of the trial-end drawing
  int32_t endTextAlpha = 0;   // fade-in of the trial end's closing text
  int32_t phase = 0;          // BattlePhase
  uint8_t leaving = 0;        // 1 once the battle is being left for the title
  int32_t phaseFrame = 0;     // frames since the current phase was entered
};
extern BattleScene g_BattleScene;

// Values of BattleScene::phase. 13 and 16 to 18 are never entered.
enum BattlePhase : int32_t {
  PHASE_PLAYER_START = 0,
  PHASE_PLAYER_BANNER = 1,
  PHASE_FREE_CURSOR = 2,
  PHASE_PATH_INPUT = 3,
  PHASE_MOVE = 4,
  PHASE_STATUS = 5,
  PHASE_COMMAND = 6,
  PHASE_FORECAST = 7,
  PHASE_EXCHANGE = 8,
  PHASE_SYSTEM_MENU = 9,
  PHASE_ENEMY_START = 10,
  PHASE_ENEMY_BANNER = 11,
  PHASE_ENEMY_TURN = 12,
  PHASE_ENEMY_END = 14,
  PHASE_ENEMY_END2 = 15,
  PHASE_LEAVING = 19,
  PHASE_GAME_OVER = 20,
  PHASE_TRIAL_END = 21,
};

// Sets the phase machine up for a new battle: state, combat record, stage,
// map cursor, wipe and battle music.
void StartBattle();
// One battle frame (scene 7).
void UpdateBattleScene();
// The battle frame's drawing; called only by UpdateBattleScene.
void DrawBattleScene(BattleScene& scene);
