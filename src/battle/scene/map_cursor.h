// The battle map cursor: free movement with key repeat, path input within a
// unit's move points, the walk along the path, the path arrows and the
// preparation screen's formation swap.
#pragma once

#include <cstdint>

class CPlayerCharacter;

// Longest path the cursor stores; a unit's move is limited to it.
constexpr int32_t kMaxPathCodes = 20;

// Direction codes of a path (numeric-keypad digits).
enum PathCode : int32_t {
  PATH_DOWN = 2,   // y + 1
  PATH_LEFT = 4,   // x - 1
  PATH_RIGHT = 6,  // x + 1
  PATH_UP = 8,     // y - 1
};

// One global record, set up by InitMapCursor before the game starts: the
// member values below are its start values.
struct MapCursor {
  int32_t movePoints = 1;     // move of the chosen unit: the path length limit
  int32_t pathStep = 0;       // code being walked by a move animation
  int32_t stepFrame = 0;      // frames spent on the current step, 0 to 5
  int32_t pathCodes[kMaxPathCodes] = {};  // the path; 0 after the last code
  int32_t pathLength = 0;
  int32_t pathStartX = 0;
  int32_t pathStartY = 0;
  int32_t cursorX = 0;        // the cursor cell
  int32_t cursorY = 0;
  float cursorPixelX = 180.0f;  // eased position in map pixels (cell x 60)
  float cursorPixelY = 180.0f;
  uint8_t swapPicked = 0;     // 1 while the formation swap holds a first unit
  int32_t swapCellX = 0;
  int32_t swapCellY = 0;
  int32_t swapIndex = 0;      // index in players of the first unit of the swap
  int32_t swapBlink = 0;      // swap highlight frame, 0 to 29
  int32_t cursorBlink = 0;    // cursor animation frame, 0 to 51
  int32_t repeatDelay = 16;   // frames held before key repeat starts
  int32_t repeatInterval = 3; // while repeating, a step once the counter exceeds it
  int32_t repeatCounter = 0;  // frames held since the last step
  int32_t selectedUnit = 0;   // id of the player last under the cursor in phase 2
  uint8_t repeating = 0;      // 1 once key repeat has started
};
extern MapCursor g_MapCursor;

// Static set-up of the cursor record: cell (0, 0), pixel (180, 180), repeat
// delay 16 and interval 3, move points 1, everything else 0.
void InitMapCursor();
// The player chosen in the free cursor, for phases 3, 4 and 6: the entry of
// the player list at the index the combat record's unit2Id holds (a player's
// id is its index in that list), or null.
CPlayerCharacter* ChosenPlayer();
// Battle start: the cursor and the camera onto the first player.
void ResetMapCursor();
// The cursor cell onto the first player's cell, its pixel position with it.
void PutMapCursorOnFirstPlayer();
// Free cursor movement with key repeat (phase 2 and the preparation map mode).
void MoveMapCursor();
// Eases the cursor, moves the camera with it and draws the cursor frame
// (only while the battle phase is 11 or less).
void DrawMapCursor();
// Battle phases 2, 3 and 4.
void UpdateFreeCursorPhase();
void UpdateMovePathPhase();
void UpdatePlayerMoveAnimation();
// One path step each; refused silently off the map, onto an enemy or a wall,
// and beyond the move points (except the step back along the last code).
void StepPathDown();
void StepPathUp();
void StepPathLeft();
void StepPathRight();
// Starts the chosen player's walk along the path (phase 4).
void BeginUnitMove();
// Phase 3's drawing: the path as arrow pieces.
void DrawMovePathArrows();
// The preparation screen's map mode.
void UpdateFormationSwap();
void DrawFormationSwapHighlight();
// The enemy phase: an empty path from the cursor cell, and the acting
// enemy's walk along the stored path.
void ResetEnemyPath(MapCursor& cursor);
void UpdateEnemyMoveAnimation(MapCursor& cursor);
