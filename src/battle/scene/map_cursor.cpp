// The map cursor: free movement with key repeat, the free-cursor phase, path
// input and the walk along the path, the path arrows and the preparation
// screen's formation swap.
#include "battle/scene/map_cursor.h"

#include <algorithm>

#include "assets/sound_table.h"
#include "assets/sprite_table.h"
#include "battle/combat/combat_exchange.h"
#include "battle/field/battle_field.h"
#include "battle/field/movement.h"
#include "battle/field/occupancy_grid.h"
#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_scene.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/unit_draw.h"
#include "input/input.h"
#include "kit/luna.h"
#include "screens/chapter_flow.h"
#include "screens/prep_scene.h"

// Holds the one cursor record that every battle-map mode shares. The free cursor (phase 2) moves
// it with key repeat and picks a unit. Path input (phase 3) grows or shrinks pathCodes from that
// unit's cell. The walk (phase 4, and the enemy turn) then replays those codes at one cell per six
// frames. The path, the cursor cell and the eased pixel position carry over between these phases,
// so a path must be laid before BeginUnitMove starts the walk. The phase 3 arrows and the
// preparation screen's formation swap read and write the same record.
MapCursor g_MapCursor;

namespace {

// The cursor record is set up before the game starts, like every other
// global record.
struct MapCursorSetUp {
  // This constructor runs during static initialisation; it is defined after g_MapCursor, so within
  // this file the record already exists when InitMapCursor overwrites it.
  MapCursorSetUp() { InitMapCursor(); }
} mapCursorSetUp;

constexpr int32_t kCursorSlot = 35;
constexpr int32_t kSwapSlot = 32;
constexpr float kCursorZ = 32837;
constexpr float kPathTailZ = 32847;
constexpr float kPathZ = 32837;
constexpr float kSwapZ = 32857;
// Pixels the walk moves per frame, and frames per cell.
constexpr float kWalkStep = 10.0f;
constexpr int32_t kFramesPerCell = 6;
constexpr ButtonMask kDirections = kButtonUp | kButtonDown | kButtonLeft | kButtonRight;

// The last column and row the cursor may reach: the map's bounds, and never
// beyond the 100 x 100 grid whatever the stage said.
int32_t LastColumn() { return std::clamp(MapBounds.maxX, 0, kGridSide - 1); }
// Example: a stage maxX of 150 clamps to column 99 and a negative one to 0, so the cursor always
// has at least cell 0 to stand on; rows work the same way.
int32_t LastRow() { return std::clamp(MapBounds.maxY, 0, kGridSide - 1); }

// Stricter than IsGridCell: a cell inside the 100 x 100 grid but past the stage's bounds counts as
// off the map, so no path step can go there.
bool OnMap(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x <= LastColumn() && y <= LastRow(); }

// The side standing on a cell; none off the grid.
int32_t SideAt(int32_t x, int32_t y) {
  // IsGridCell is tested first, so GridIndex is never given a cell outside the grid.
  return IsGridCell(x, y) ? g_BattleField.unitSideGrid[GridIndex(x, y)] : kSideNone;
}

struct Direction {
  ButtonMask key;
  int32_t code;
  int32_t dx, dy;
};
// The order key repeat tests the directions in: down, up, right, left.
constexpr Direction kRepeatOrder[4] = {
    {kButtonDown, PATH_DOWN, 0, 1},
    {kButtonUp, PATH_UP, 0, -1},
    {kButtonRight, PATH_RIGHT, 1, 0},
    {kButtonLeft, PATH_LEFT, -1, 0},
};

int32_t DeltaX(int32_t code) { return code == PATH_RIGHT ? 1 : code == PATH_LEFT ? -1 : 0; }
int32_t DeltaY(int32_t code) { return code == PATH_DOWN ? 1 : code == PATH_UP ? -1 : 0; }
// The codes are keypad digits, and each sums to 10 with its opposite (2 and 8, 4 and 6); example:
// Opposite(PATH_LEFT) is 10 - 4 = 6, PATH_RIGHT.
int32_t Opposite(int32_t code) { return 10 - code; }

// The shared key repeat: a step on every press, and while a direction stays
// held, again once the delay has passed and then at the interval.
template <typename Step>
void RunKeyRepeat(MapCursor& c, Step step) {
  const InputMaskWords m = InputMasks;
  // Repeat stops only when all four directions show in the free word; releasing one of two held
  // directions keeps it running.
  if ((m.free & kDirections) == kDirections) c.repeating = 0;
  for (const Direction& d : kRepeatOrder) {
    // Each newly pressed direction gets its own step, in down, up, right, left order, so two
    // presses in one frame move twice.
    if (m.pressed & d.key) step(d);
  }
  // All directions share one counter, and each accepted step sets it back to 0.
  if (m.held & kDirections) ++c.repeatCounter;
  for (const Direction& d : kRepeatOrder) {
    // Trace for a held down key: the press steps, and the counter reaches 1 that frame. It climbs
    // until it passes repeatDelay at 17, which sets repeating at the end of that frame. The next
    // frame it is 18, above repeatInterval, so a step fires and resets it. After that a step fires
    // each time the counter reaches 4, so once every fourth frame.
    if ((m.held & d.key) && c.repeating == 1 && c.repeatCounter > c.repeatInterval) step(d);
  }
  // A refused path step leaves the counter unreset; this reset stops it from firing again on every
  // following frame.
  if (c.repeating == 1 && c.repeatCounter > c.repeatInterval) c.repeatCounter = 0;
  // CursorStep moves without any bounds check, so this clamp is what keeps the free cursor on the
  // map.
  c.cursorX = std::clamp(c.cursorX, 0, LastColumn());
  c.cursorY = std::clamp(c.cursorY, 0, LastRow());
  // This is tested after the steps, so repeat begins one frame after the delay has passed.
  if (c.repeatCounter > c.repeatDelay) c.repeating = 1;
}

CPlayerCharacter* PlayerWithId(int32_t id) {
  for (CPlayerCharacter* p : g_BattleField.players) {
    if (p != nullptr && p->id == id) return p;
  }
  return nullptr;
}

bool IsReadyDeployed(const CPlayerCharacter* p) {
  return p != nullptr && p->acted == kActedReady && p->deployed == 1;
}

void JumpTo(int32_t x, int32_t y) {
  g_MapCursor.cursorX = x;
  g_MapCursor.cursorY = y;
}

// One path step in direction d (see StepPathDown and its kin).
void StepPath(const Direction& d) {
  MapCursor& c = g_MapCursor;
  const int32_t nx = c.cursorX + d.dx;
  const int32_t ny = c.cursorY + d.dy;
  if (!OnMap(nx, ny)) return;
  const int32_t cell = GridIndex(nx, ny);
  // Only an enemy's side value refuses the step, so cells holding allies can be passed through.
  if (g_BattleField.unitSideGrid[cell] == kSideEnemy) return;
  if (g_BattleField.obstacleKindGrid[cell] == kObstacleBlocking) return;
  // The path holds at most kMaxPathCodes codes, whatever the unit's move.
  const int32_t limit = std::min(c.movePoints, kMaxPathCodes);
  // A step back is one whose code undoes the last code, and it is allowed even at the limit so a
  // full path can still shrink. Example: with path 6, 6, a left press gives Opposite(4) = 6, equal
  // to the last code, so the length drops to 1.
  const bool stepsBack = c.pathLength > 0 && c.pathLength <= kMaxPathCodes &&
                         c.pathCodes[c.pathLength - 1] == Opposite(d.code);
  // Example: with move 5 and a path of 5 codes, every new direction is refused except the step
  // back along the last code.
  if (c.pathLength >= limit && !stepsBack) return;
  PlaySe(SE_CURSOR3);
  c.cursorX = nx;
  c.cursorY = ny;
  c.repeatCounter = 0;
  if (stepsBack) {
    // Writing 0 keeps the rule that the slot after the last code holds 0, which is the end mark
    // the walk looks for.
    c.pathCodes[--c.pathLength] = 0;
  } else {
    c.pathCodes[c.pathLength++] = d.code;
  }
}

// The free cursor's step makes no map or unit checks; RunKeyRepeat clamps the result afterwards.
void CursorStep(const Direction& d) {
  MapCursor& c = g_MapCursor;
  c.cursorX += d.dx;
  c.cursorY += d.dy;
  c.repeatCounter = 0;
  PlaySe(SE_CURSOR3);
}

// The code at the walk's current step; 0 once the path is done.
int32_t CurrentWalkCode(const MapCursor& c) {
  // A step index past the array reads as 0, so a full path of 20 codes still ends the walk after
  // its last cell.
  if (c.pathStep < 0 || c.pathStep >= kMaxPathCodes) return 0;
  return c.pathCodes[c.pathStep];
}

// One frame of a walk: 10 px toward the next cell, and the cell itself
// every sixth frame. Returns true when the path is done.
bool WalkOneFrame(MapCursor& c, CBaseCharacter& unit, bool moveCursor) {
  // Six frames of 10 px make one 60 px cell, so the pixel position and the cell agree again on
  // each sixth frame.
  const int32_t code = CurrentWalkCode(c);
  const float px = kWalkStep * static_cast<float>(DeltaX(code));
  const float py = kWalkStep * static_cast<float>(DeltaY(code));
  unit.pixelX += px;
  unit.pixelY += py;
  // The enemy walk passes true so the cursor follows the enemy; the player walk passes false
  // because path input has already left the cursor on the destination cell.
  if (moveCursor) {
    c.cursorPixelX += px;
    c.cursorPixelY += py;
  }
  if (++c.stepFrame >= kFramesPerCell) {
    unit.cellX += DeltaX(code);
    unit.cellY += DeltaY(code);
    if (moveCursor) {
      c.cursorX += DeltaX(code);
      c.cursorY += DeltaY(code);
    }
    ++c.pathStep;
    c.stepFrame = 0;
  }
  // This reads the code after any increment: once the next code is 0 the walk ends and pathStep
  // goes back to 0 for the next walk. An empty path ends on its first frame without moving.
  if (CurrentWalkCode(c) != 0) return false;
  c.pathStep = 0;
  return true;
}

// A cell maps to 60 px plus a 180 px margin, minus the camera; for example, cell 2 with the camera
// at 0 lands at 300.
float ScreenX(int32_t cell) { return static_cast<float>((cell + 3) * 60) - g_BattleCamera.cameraX; }
float ScreenY(int32_t cell) { return static_cast<float>((cell + 3) * 60) - g_BattleCamera.cameraY; }

// PATH_RIGHT and any unknown code take angle 0, the piece's unrotated pose.
int32_t ArrowAngle(int32_t code) {
  switch (code) {
    case PATH_DOWN: return 16384;
    case PATH_LEFT: return 32768;
    case PATH_UP: return 49152;
    default: return 0;
  }
}

// Angle of the corner piece between two different codes.
int32_t CornerAngle(int32_t previous, int32_t next) {
  struct Corner {
    int32_t from, to, angle;
  };
  // Each entry is an incoming code, an outgoing code and the angle; a pair not listed, such as
  // equal or opposite codes, gets 0.
  static constexpr Corner kCorners[] = {
      {2, 4, 49152}, {2, 6, 0},     {4, 2, 16384}, {4, 8, 0},
      {6, 2, 32768}, {6, 8, 49152}, {8, 4, 32768}, {8, 6, 16384},
  };
  for (const Corner& k : kCorners) {
    if (k.from == previous && k.to == next) return k.angle;
  }
  return 0;
}

// Every arrow piece is a 60 x 60 cut from row 277 of the cursor sheet; sourceX picks the tail,
// straight, corner or head piece.
void DrawArrowPiece(float sourceX, int32_t x, int32_t y, float z, int32_t angle) {
  DrawSlotSpriteRotated(kCursorSlot, {ScreenX(x), ScreenY(y), 60, 60}, z, {sourceX, 277, 60, 60},
                        kWhite, angle, 0.0f, 0.0f);
}

}  // namespace

// Assigning a fresh MapCursor puts every member, the path included, back to its declared start
// value.
void InitMapCursor() { g_MapCursor = MapCursor(); }

CPlayerCharacter* ChosenPlayer() {
  // unit2Id is used directly as a list index; an index out of range gives null.
  const int32_t index = g_CombatExchange.unit2Id;
  auto& players = g_BattleField.players;
  if (index < 0 || static_cast<size_t>(index) >= players.size()) return nullptr;
  return players[static_cast<size_t>(index)];
}

void PutMapCursorOnFirstPlayer() {
  MapCursor& c = g_MapCursor;
  if (!g_BattleField.players.empty() && g_BattleField.players[0] != nullptr) {
    // A unit a stored file put off the grid does not take the cursor there.
    c.cursorX = std::clamp(g_BattleField.players[0]->cellX, 0, kGridSide - 1);
    c.cursorY = std::clamp(g_BattleField.players[0]->cellY, 0, kGridSide - 1);
  }
  // The pixel position is set straight from the cell with no easing, so the cursor does not glide
  // in from wherever it was before.
  c.cursorPixelX = static_cast<float>(c.cursorX * 60);
  c.cursorPixelY = static_cast<float>(c.cursorY * 60);
}

void ResetMapCursor() {
  MapCursor& c = g_MapCursor;
  PutMapCursorOnFirstPlayer();
  c.selectedUnit = 0;
  c.cursorBlink = 0;
  c.swapPicked = 0;
  c.swapCellX = 0;
  c.swapCellY = 0;
  c.swapBlink = 0;
  c.movePoints = 1;
  g_BattleCamera.cameraX = c.cursorPixelX - 400.0f;
  g_BattleCamera.cameraY = c.cursorPixelY - 360.0f;
}

// Same repeat rules as path input, but each step moves the cursor freely.
void MoveMapCursor() { RunKeyRepeat(g_MapCursor, CursorStep); }

void DrawMapCursor() {
  // From phase 12 on, neither the cursor nor the camera follow runs.
  if (g_BattleScene.phase > PHASE_ENEMY_BANNER) return;
  UpdateCameraFollow();
  MapCursor& c = g_MapCursor;
  // A 52-frame cycle in four 13-frame stages; f picks source x 202, 270, 338 or 406. The 68 px
  // frame is drawn at 176 rather than the 180 px margin, so it sits 4 px past each side of the 60
  // px cell.
  if (++c.cursorBlink >= 52) c.cursorBlink = 0;
  const int32_t f = c.cursorBlink / 13;
  DrawSlotQuad(kCursorSlot,
               {c.cursorPixelX + 176.0f - g_BattleCamera.cameraX,
                c.cursorPixelY + 176.0f - g_BattleCamera.cameraY, 68, 68},
               kCursorZ, {static_cast<float>(202 + 68 * f), 582, 68, 68});
}

void UpdateFreeCursorPhase() {
  MapCursor& c = g_MapCursor;
  BattleField& field = g_BattleField;
  const ButtonMask pressed = InputMasks.pressed;
  MoveMapCursor();

  bool playerFound = false;
  bool playerDone = false;
  size_t playerIndex = 0;
  // Each deployed player on the cursor cell is handled every frame the cursor rests there. Its id,
  // start cell and move range are refreshed, and the cancel in path input later uses that start
  // cell to put the unit back.
  for (size_t i = 0; i < field.players.size(); ++i) {
    CPlayerCharacter* p = field.players[i];
    if (p == nullptr || p->deployed != 1 || p->cellX != c.cursorX || p->cellY != c.cursorY) continue;
    c.selectedUnit = p->id;
    g_CombatExchange.unit2Id = p->id;
    p->startCellX = p->cellX;
    p->startCellY = p->cellY;
    ComputeMoveRange(p, field);
    c.movePoints = p->move;
    playerFound = true;
    playerDone = p->acted == kActedDone;
    playerIndex = i;
    if ((pressed & kButtonDecide) && !playerDone) p->rangeShown = 1;
  }
  bool unitChosen = false;
  if (playerFound) {
    // Only a player that has not acted can be chosen, and its path starts empty at its own cell. A
    // done player under the cursor still counts as found, so the decide key does not open the
    // system menu either.
    if ((pressed & kButtonDecide) && !playerDone) {
      unitChosen = true;
      c.pathStartX = c.cursorX;
      c.pathStartY = c.cursorY;
      std::fill(std::begin(c.pathCodes), std::end(c.pathCodes), 0);
      c.pathLength = 0;
      g_BattleScene.phase = PHASE_PATH_INPUT;
      PlaySe(SE_SHAKI);
    }
    // This is tested after the decide key, so pressing both in one frame ends in the status phase.
    if (pressed & kButtonStatus) {
      PlaySe(SE_PAGE);
      g_BattleScene.phase = PHASE_STATUS;
    }
  }

  bool enemyFound = false;
  size_t enemyIndex = 0;
  for (size_t i = 0; i < field.enemies.size(); ++i) {
    CEnemyCharacter* e = field.enemies[i];
    if (e == nullptr || e->dead != 0 || e->cellX != c.cursorX || e->cellY != c.cursorY) continue;
    enemyFound = true;
    enemyIndex = i;
    ComputeMoveRange(e, field);
    // Decide on an enemy only toggles the display of its move range; the phase stays the same.
    if (pressed & kButtonDecide) {
      PlaySe(SE_CURSOR5);
      e->rangeShown = e->rangeShown == 0 ? 1 : 0;
    }
    if (pressed & kButtonStatus) {
      PlaySe(SE_PAGE);
      g_BattleScene.phase = PHASE_STATUS;
    }
  }

  // Decide on a cell with no deployed player and no living enemy opens the system menu with its
  // yes/no box shut and its cursor on entry 0.
  if (!playerFound && !enemyFound && (pressed & kButtonDecide)) {
    PlaySe(SE_MAINFOCUSDECIDE);
    g_BattleScene.phase = PHASE_SYSTEM_MENU;
    g_BattleScene.confirmOpen = 0;
    g_BattleScene.menuCursor = 0;
  }

  // A unit chosen in this frame keeps the cursor on its cell: its path is
  // built from there, and a cursor sent elsewhere by the next-unit key would
  // lay the path from the wrong cell, past the walls and enemies it checks.
  if (!(pressed & kButtonNextUnit) || unitChosen) return;
  if (playerFound) {
    PlaySe(SE_CURCOR1);
    // n is at least 1 here because a player was found in the list, so the modulo below is defined.
    const size_t n = field.players.size();
    for (size_t k = 1; k <= n; ++k) {
      // After the found one first, then from the start of the list (which
      // ends with the found one itself).
      const CPlayerCharacter* p = field.players[(playerIndex + k) % n];
      if (IsReadyDeployed(p)) {
        JumpTo(p->cellX, p->cellY);
        break;
      }
    }
  } else if (enemyFound) {
    const size_t n = field.enemies.size();
    for (size_t k = 1; k <= n; ++k) {
      const CEnemyCharacter* e = field.enemies[(enemyIndex + k) % n];
      if (e != nullptr && e->dead == 0) {
        JumpTo(e->cellX, e->cellY);
        break;
      }
    }
  } else {
    // With nothing under the cursor, the next-unit key goes to the first ready, deployed player in
    // list order.
    for (const CPlayerCharacter* p : field.players) {
      if (IsReadyDeployed(p)) {
        JumpTo(p->cellX, p->cellY);
        break;
      }
    }
  }
}

// kRepeatOrder also serves as the direction table: index 0 down, 1 up, 2 right, 3 left.
void StepPathDown() { StepPath(kRepeatOrder[0]); }
void StepPathUp() { StepPath(kRepeatOrder[1]); }
void StepPathRight() { StepPath(kRepeatOrder[2]); }
void StepPathLeft() { StepPath(kRepeatOrder[3]); }

// Clears the range display and zeroes both walk counters, so the walk starts at the path's first
// code on a fresh frame count.
void BeginUnitMove() {
  g_BattleScene.phase = PHASE_MOVE;
  if (CPlayerCharacter* p = ChosenPlayer()) p->rangeShown = 0;
  g_MapCursor.pathStep = 0;
  g_MapCursor.stepFrame = 0;
}

void UpdateMovePathPhase() {
  MapCursor& c = g_MapCursor;
  const ButtonMask pressed = InputMasks.pressed;
  RunKeyRepeat(c, StepPath);
  if (pressed & kButtonDecide) {
    if (c.cursorX == c.pathStartX && c.cursorY == c.pathStartY) {
      // Decide on the start cell: the unit acts where it stands.
      PlaySe(SE_SHAKI);
      g_BattleScene.phase = PHASE_MOVE;
      if (CPlayerCharacter* p = ChosenPlayer()) p->rangeShown = 0;
      c.pathStep = 0;
      c.stepFrame = 0;
    }
    // A path may pass through allies but never end on a unit's cell.
    const int32_t side = SideAt(c.cursorX, c.cursorY);
    // The side grid decides: a cell marked as neither player nor enemy starts the walk, and a
    // unit's cell leaves phase 3 running.
    if (side != kSidePlayer && side != kSideEnemy) {
      PlaySe(SE_SHAKI);
      BeginUnitMove();
    }
  }
  // Cancel drops the path, returns to the free cursor, and puts the selected player and the cursor
  // back on the start cell stored while it was hovered in phase 2.
  if (pressed & kButtonCancel) {
    PlaySe(SE_FOCUS_CANCEL);
    std::fill(std::begin(c.pathCodes), std::end(c.pathCodes), 0);
    c.pathStartX = c.cursorX;
    c.pathStartY = c.cursorY;
    c.pathLength = 0;
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    if (CPlayerCharacter* p = PlayerWithId(c.selectedUnit)) {
      SetGridPosition(p, p->startCellX, p->startCellY);
      c.cursorX = p->startCellX;
      c.cursorY = p->startCellY;
      p->rangeShown = 0;
    }
  }
}

void UpdatePlayerMoveAnimation() {
  CPlayerCharacter* p = ChosenPlayer();
  if (p == nullptr) {
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    return;
  }
  // Runs once per frame in phase 4 and returns early until the last code has been walked.
  if (!WalkOneFrame(g_MapCursor, *p, false)) return;
  p->commandCursor = 0;
  p->menuFrame = 0;
  p->rangeShown = 0;
  g_BattleScene.phase = PHASE_COMMAND;
}

void UpdateEnemyMoveAnimation(MapCursor& cursor) {
  BattleField& field = g_BattleField;
  const int32_t index = field.enemyTurn.actingEnemy;
  // An acting index out of range, or a null entry, leaves the enemy turn where it is.
  if (index < 0 || static_cast<size_t>(index) >= field.enemies.size()) return;
  CEnemyCharacter* e = field.enemies[static_cast<size_t>(index)];
  if (e == nullptr) return;
  if (!WalkOneFrame(cursor, *e, true)) return;
  // The pixel position is snapped to the reached cell, so the float steps leave no drift.
  e->pixelX = CellToMapPixel(e->cellX);
  e->pixelY = CellToMapPixel(e->cellY);
  // Hands control back to the enemy turn's step sequence.
  field.enemyTurn.enemyTurnStep = 5;
}

// The enemy path starts at wherever the cursor stands, so the walk that follows begins from the
// cursor cell.
void ResetEnemyPath(MapCursor& cursor) {
  std::fill(std::begin(cursor.pathCodes), std::end(cursor.pathCodes), 0);
  cursor.pathLength = 0;
  cursor.pathStartX = cursor.cursorX;
  cursor.pathStartY = cursor.cursorY;
}

void DrawMovePathArrows() {
  const MapCursor& c = g_MapCursor;
  // Clamped so that a bad length cannot read past the 20 codes.
  const int32_t length = std::clamp(c.pathLength, 0, kMaxPathCodes);
  if (length <= 0) return;
  int32_t x = c.pathStartX;
  int32_t y = c.pathStartY;
  // Trace for path 6, 6, 2 from (1, 1): the tail goes at (1, 1) with angle 0. At i = 1, cell (2,
  // 1) has codes 6 and 6, so it gets a straight piece. At i = 2, cell (3, 1) has codes 6 then 2,
  // so it gets a corner at angle 32768. At i = 3 the index equals the length, so the head goes at
  // (3, 2) with angle 16384.
  DrawArrowPiece(592, x, y, kPathTailZ, ArrowAngle(c.pathCodes[0]));
  x += DeltaX(c.pathCodes[0]);
  y += DeltaY(c.pathCodes[0]);
  for (int32_t i = 1; i <= length; ++i) {
    if (i == length) {
      DrawArrowPiece(772, x, y, kPathZ, ArrowAngle(c.pathCodes[length - 1]));
      break;
    }
    const int32_t p = c.pathCodes[i - 1];
    const int32_t n = c.pathCodes[i];
    // The same code twice gives a straight piece, rotated for vertical runs and unrotated for
    // horizontal ones.
    if (p == n) {
      DrawArrowPiece(652, x, y, kPathZ, (n == PATH_DOWN || n == PATH_UP) ? 16384 : 0);
    } else {
      DrawArrowPiece(712, x, y, kPathZ, CornerAngle(p, n));
    }
    x += DeltaX(n);
    y += DeltaY(n);
  }
}

// Two decide presses swap two players. The first, on a player, records its cell and list index.
// The second, on any player, moves that player to the recorded cell and the first player to its
// former cell. Picking the same unit twice leaves it on its own cell.
void UpdateFormationSwap() {
  MapCursor& c = g_MapCursor;
  auto& players = g_BattleField.players;
  const ButtonMask pressed = InputMasks.pressed;
  bool found = false;
  if (c.swapPicked == 0) {
    for (size_t i = 0; i < players.size(); ++i) {
      CPlayerCharacter* p = players[i];
      if (p == nullptr || p->cellX != c.cursorX || p->cellY != c.cursorY) continue;
      found = true;
      if (pressed & kButtonDecide) {
        c.swapPicked = 1;
        c.swapCellX = p->cellX;
        c.swapCellY = p->cellY;
        c.swapIndex = static_cast<int32_t>(i);
      }
    }
  } else {
    for (size_t i = 0; i < players.size(); ++i) {
      CPlayerCharacter* p = players[i];
      if (p == nullptr || p->cellX != c.cursorX || p->cellY != c.cursorY) continue;
      found = true;
      if (pressed & kButtonDecide) {
        c.swapPicked = 0;
        const int32_t formerX = p->cellX;
        const int32_t formerY = p->cellY;
        SetGridPosition(p, c.swapCellX, c.swapCellY);
        // If the stored index is outside the list or points at null, only the second unit moves.
        if (c.swapIndex >= 0 && static_cast<size_t>(c.swapIndex) < players.size() &&
            players[static_cast<size_t>(c.swapIndex)] != nullptr) {
          SetGridPosition(players[static_cast<size_t>(c.swapIndex)], formerX, formerY);
        }
      }
    }
  }
  // Cancel works only with no player under the cursor; with one there, it is ignored.
  if (!found && (pressed & kButtonCancel)) {
    PlaySe(SE_FOCUS_CANCEL);
    // Back to the preparation menu, which leaves the map mode.
    ResetPrepScene();
    g_ChapterProgress.hudNumber = 1;
  }
}

void DrawFormationSwapHighlight() {
  MapCursor& c = g_MapCursor;
  if (c.swapPicked != 1) return;
  // A 30-frame cycle in three 10-frame stages that picks source x 0, 60 or 120; it is drawn at the
  // same 180 px margin as the arrows.
  if (++c.swapBlink > 29) c.swapBlink = 0;
  DrawSlotQuad(kSwapSlot,
               {static_cast<float>(c.swapCellX * 60) - g_BattleCamera.cameraX + 180.0f,
                static_cast<float>(c.swapCellY * 60) - g_BattleCamera.cameraY + 180.0f, 60, 60},
               kSwapZ, {static_cast<float>(60 * (c.swapBlink / 10)), 30, 60, 60}, 0xAAFFFFFF);
}
