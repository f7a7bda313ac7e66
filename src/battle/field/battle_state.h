// Global records of the battle screen that the units, the field and the
// traps read and write: the phase word, the map cursor, the camera, the help
// line and the preparation screen's mode. Each is one global record, zero or
// at its start values when the program starts.
#pragma once

#include <cstdint>
#include <string>

// The battle map's state machine word and the end-screen values.
struct BattleScene {
  int32_t menuCursor = 0;
  uint8_t confirmOpen = 0;
  int32_t confirmCursor = 0;
  int32_t endAlphaA = 0;
  int32_t endAlphaB = 0;
  int32_t endSlideA = 0;
  int32_t endSlideB = 0;
  int32_t endBandAlpha = 0;
  int32_t endTextAlpha = 0;
  int32_t phase = 0;  // BattlePhase
  uint8_t leaving = 0;
  int32_t phaseFrame = 0;
};
extern BattleScene g_BattleScene;

// Battle phases the unit code tests.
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

// The map cursor and the path being entered or walked.
struct MapCursor {
  int32_t movePoints = 1;
  int32_t pathStep = 0;
  int32_t stepFrame = 0;
  int32_t pathCodes[20] = {};
  int32_t pathLength = 0;
  int32_t pathStartX = 0;
  int32_t pathStartY = 0;
  int32_t cursorX = 0;
  int32_t cursorY = 0;
  float cursorPixelX = 180.0f;
  float cursorPixelY = 180.0f;
  uint8_t swapPicked = 0;
  int32_t swapCellX = 0;
  int32_t swapCellY = 0;
  int32_t swapIndex = 0;
  int32_t swapBlink = 0;
  int32_t cursorBlink = 0;
  int32_t repeatDelay = 16;
  int32_t repeatInterval = 3;
  int32_t repeatCounter = 0;
  int32_t selectedUnit = 0;
  uint8_t repeating = 0;
};
extern MapCursor g_MapCursor;

// The camera position subtracted from every map pixel position.
struct BattleCamera {
  float cameraX = 0.0f;
  float cameraY = 0.0f;
  float velocityX = 0.0f;
  float velocityY = 0.0f;
  float shakeAmplitude = 0.0f;
  int32_t shakeFrames = 0;
  int32_t shakeAngle = 0;
};
extern BattleCamera g_BattleCamera;

// The help line of the status window and the system menu.
struct HelpCursor {
  std::string text;
  uint8_t visible = 1;
  int32_t textX = 60;
  int32_t textY = 670;
  int32_t pointerX = 0;
  int32_t pointerY = 0;
  int32_t index = 0;
  int32_t holdFrames = 0;
};
extern HelpCursor g_HelpCursor;

// The preparation screen's mode as far as the battle drawing needs it
// (1 while its map mode shows the battle map).
struct PrepSceneMode {
  int32_t mode = -1;
};
extern PrepSceneMode g_PrepSceneMode;
