// The map cursor: key repeat, path input and its limits, the walks, the free
// cursor's keys, the path arrows, the cursor frame and the formation swap.
#include <string>
#include <utility>
#include <vector>

#include "battle/combat/combat_exchange.h"
#include "battle/field/obstacle.h"
#include "scene_fixture.h"
#include "screens/chapter_flow.h"
#include "screens/prep_scene.h"

namespace {

class MapCursorTest : public SceneTest {};

// Key repeat, one table: stretches of frames with a button held or not, and
// the frames on which the cursor stepped.
TEST_F(MapCursorTest, KeyRepeatTimeline) {
  struct Stretch {
    int frames;
    ButtonMask raw;
  };
  const struct Case {
    const char* what;
    std::vector<Stretch> input;
    std::vector<int> steps;  // frames (from 1) on which the cursor moved
  } cases[] = {
      {"held: the press, 18 frames later, then every 4th", {{30, kButtonRight}}, {1, 19, 23, 27}},
      {"a one-frame release keeps the repeat: press, then 4 frames later",
       {{20, kButtonRight}, {1, 0}, {10, kButtonRight}}, {1, 19, 22, 26, 30}},
      {"two frames up end the repeat: the delay starts again",
       {{20, kButtonRight}, {2, 0}, {20, kButtonRight}}, {1, 19, 23, 41}},
      {"short taps step once each", {{1, kButtonRight}, {1, 0}, {1, kButtonRight}, {1, 0}}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_MapCursor = MapCursor();
    RawButtons = PreviousButtons = 0;
    PutCursor(0, 5);
    std::vector<int> steps;
    int frame = 0;
    for (const Stretch& s : c.input) {
      for (int i = 0; i < s.frames; ++i) {
        ++frame;
        const int before = g_MapCursor.cursorX;
        Keys(s.raw);
        MoveMapCursor();
        if (g_MapCursor.cursorX != before) steps.push_back(frame);
      }
    }
    EXPECT_EQ(steps, c.steps);
  }
}

// The static set-up puts every field of a used record back to its start
// value, not only those a battle start resets.
TEST_F(MapCursorTest, InitMapCursorStartValues) {
  MapCursor& c = g_MapCursor;
  c.movePoints = 7;
  c.pathStep = 3;
  c.stepFrame = 4;
  for (int32_t& code : c.pathCodes) code = PATH_LEFT;
  c.pathLength = kMaxPathCodes;
  c.pathStartX = c.pathStartY = 9;
  c.cursorX = c.cursorY = 12;
  c.cursorPixelX = c.cursorPixelY = 720.0f;
  c.swapPicked = 1;
  c.swapCellX = c.swapCellY = c.swapIndex = 5;
  c.swapBlink = 20;
  c.cursorBlink = 40;
  c.repeatDelay = c.repeatInterval = c.repeatCounter = 99;
  c.selectedUnit = 6;
  c.repeating = 1;
  InitMapCursor();
  const struct Field {
    const char* name;
    double value, start;
  } fields[] = {
      {"movePoints", double(c.movePoints), 1},        {"pathStep", double(c.pathStep), 0},
      {"stepFrame", double(c.stepFrame), 0},          {"pathLength", double(c.pathLength), 0},
      {"pathStartX", double(c.pathStartX), 0},        {"pathStartY", double(c.pathStartY), 0},
      {"cursorX", double(c.cursorX), 0},              {"cursorY", double(c.cursorY), 0},
      {"cursorPixelX", double(c.cursorPixelX), 180},  {"cursorPixelY", double(c.cursorPixelY), 180},
      {"swapPicked", double(c.swapPicked), 0},        {"swapCellX", double(c.swapCellX), 0},
      {"swapCellY", double(c.swapCellY), 0},          {"swapIndex", double(c.swapIndex), 0},
      {"swapBlink", double(c.swapBlink), 0},          {"cursorBlink", double(c.cursorBlink), 0},
      {"repeatDelay", double(c.repeatDelay), 16},     {"repeatInterval", double(c.repeatInterval), 3},
      {"repeatCounter", double(c.repeatCounter), 0},  {"selectedUnit", double(c.selectedUnit), 0},
      {"repeating", double(c.repeating), 0},
  };
  for (const Field& f : fields) EXPECT_EQ(f.value, f.start) << f.name;
  for (int32_t code : c.pathCodes) EXPECT_EQ(code, 0);
}

// The free cursor never leaves the map, nor the 100 x 100 grid when the
// bounds say more.
TEST_F(MapCursorTest, FreeCursorStaysOnTheMap) {
  const struct Case {
    int maxX, maxY;
    int startX, startY;
    ButtonMask key;
    int endX, endY;
  } cases[] = {
      {19, 13, 19, 4, kButtonRight, 19, 4},
      {19, 13, 0, 0, kButtonUp, 0, 0},
      {19, 13, 0, 0, kButtonLeft, 0, 0},
      {19, 13, 5, 13, kButtonDown, 5, 13},
      {150, 150, 99, 99, kButtonRight, 99, 99},
      {150, 150, 99, 99, kButtonDown, 99, 99},
  };
  for (const Case& c : cases) {
    MapBounds.maxX = c.maxX;
    MapBounds.maxY = c.maxY;
    PutCursor(c.startX, c.startY);
    Keys(0);
    Keys(c.key);
    MoveMapCursor();
    EXPECT_EQ(g_MapCursor.cursorX, c.endX) << c.maxX << " " << c.startX;
    EXPECT_EQ(g_MapCursor.cursorY, c.endY) << c.maxY << " " << c.startY;
  }
}

// Path input: steps within the move points, the step back, the 20-code
// store, and the cells a path may not enter.
TEST_F(MapCursorTest, PathSteps) {
  using Step = void (*)();
  const Step R = StepPathRight, L = StepPathLeft, U = StepPathUp, D = StepPathDown;
  const struct Case {
    const char* what;
    int move;
    std::vector<Step> steps;
    std::vector<int> codes;
    int cursorX, cursorY;
  } cases[] = {
      {"within the move", 3, {R, R, D}, {6, 6, 2}, 12, 6},
      {"the limit: only the step back is taken", 3, {R, R, R, R, U, L}, {6, 6}, 12, 5},
      {"down then up is one shorter", 3, {D, U}, {}, 10, 5},
      {"a long way round keeps every code", 5, {R, D, L, L, U}, {6, 2, 4, 4, 8}, 9, 5},
      {"move 0 takes no step", 0, {R, D}, {}, 10, 5},
      {"move 99 stops at 20 codes", 99, std::vector<Step>(25, L), std::vector<int>(10, 4), 0, 5},
      {"an enemy refuses, an ally lets through", 4, {U, U, D, D, L}, {2, 4}, 9, 6},
      {"a wall refuses", 3, {D, D, R, R}, {2, 6, 6}, 12, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeStageUnits(g_BattleField);
    for (CPlayerCharacter* p : g_BattleField.players) p->deployed = 0;
    Deploy(0, 10, 5);
    Deploy(1, 10, 6);  // an ally below
    AddEnemy(10, 4);   // an enemy above
    auto* wall = new CObject_HitBlock();
    wall->cellX = 10;
    wall->cellY = 7;
    g_BattleField.obstacles.push_back(wall);
    RebuildOccupancyGrids(g_BattleField);
    g_MapCursor = MapCursor();
    PutCursor(10, 5);
    g_MapCursor.movePoints = c.move;
    for (Step s : c.steps) s();
    std::vector<int> codes(g_MapCursor.pathCodes, g_MapCursor.pathCodes + g_MapCursor.pathLength);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(g_MapCursor.cursorX, c.cursorX);
    EXPECT_EQ(g_MapCursor.cursorY, c.cursorY);
  }
}

TEST_F(MapCursorTest, PathStoreNeverPassesTwentyCodes) {
  MapBounds.maxX = 99;
  Deploy(0, 0, 5);
  RebuildOccupancyGrids(g_BattleField);
  PutCursor(0, 5);
  g_MapCursor.movePoints = 99;
  for (int i = 0; i < 30; ++i) StepPathRight();
  EXPECT_EQ(g_MapCursor.pathLength, kMaxPathCodes);
  EXPECT_EQ(g_MapCursor.cursorX, 20);
  StepPathLeft();  // the step back is still taken
  EXPECT_EQ(g_MapCursor.pathLength, kMaxPathCodes - 1);
}

// A unit walks its path at 10 px a frame and 6 frames a cell, also a path
// of the full 20 codes, then the command menu opens.
TEST_F(MapCursorTest, WalkAlongAFullPath) {
  MapBounds.maxX = 99;
  CPlayerCharacter& grits = Deploy(0, 0, 5);
  g_CombatExchange.unit2Id = 0;
  g_MapCursor.pathLength = kMaxPathCodes;
  for (int& code : g_MapCursor.pathCodes) code = PATH_RIGHT;
  BeginUnitMove();
  int frames = 0;
  while (g_BattleScene.phase == PHASE_MOVE && frames < 1000) {
    UpdatePlayerMoveAnimation();
    ++frames;
    if (frames == 3) {
      EXPECT_FLOAT_EQ(grits.pixelX, 180.0f + 30.0f);
    }
  }
  EXPECT_EQ(frames, 6 * kMaxPathCodes);
  EXPECT_EQ(grits.cellX, 20);
  EXPECT_FLOAT_EQ(grits.pixelX, CellToMapPixel(20));
  EXPECT_EQ(g_BattleScene.phase, PHASE_COMMAND);
}

// The acting enemy's walk carries the cursor (cell and pixel position) with
// it, so the camera follows; at the path's end the enemy stands exactly on
// its cell and the enemy turn goes on to its next step.
TEST_F(MapCursorTest, EnemyWalkCarriesTheCursor) {
  CEnemyCharacter& enemy = AddEnemy(4, 4);
  AddEnemy(9, 9);
  std::swap(g_BattleField.enemies[0], g_BattleField.enemies[1]);
  g_BattleField.enemyTurn.actingEnemy = 1;
  g_BattleField.enemyTurn.enemyTurnStep = 4;
  PutCursor(4, 4);
  ResetEnemyPath(g_MapCursor);
  g_MapCursor.pathCodes[0] = PATH_RIGHT;
  g_MapCursor.pathCodes[1] = PATH_DOWN;
  g_MapCursor.pathLength = 2;
  g_MapCursor.pathStep = 0;
  g_MapCursor.stepFrame = 0;
  const struct Sample {
    int frame;
    int cellX, cellY;
    float cursorPixelX, cursorPixelY;
    int step;
  } samples[] = {
      {1, 4, 4, 250, 240, 4},  {5, 4, 4, 290, 240, 4},  {6, 5, 4, 300, 240, 4},
      {7, 5, 4, 300, 250, 4},  {11, 5, 4, 300, 290, 4}, {12, 5, 5, 300, 300, 5},
  };
  int frame = 0;
  for (const Sample& s : samples) {
    while (frame < s.frame) {
      UpdateEnemyMoveAnimation(g_MapCursor);
      ++frame;
    }
    SCOPED_TRACE(frame);
    EXPECT_EQ(enemy.cellX, s.cellX);
    EXPECT_EQ(enemy.cellY, s.cellY);
    EXPECT_EQ(g_MapCursor.cursorX, s.cellX);
    EXPECT_EQ(g_MapCursor.cursorY, s.cellY);
    EXPECT_FLOAT_EQ(g_MapCursor.cursorPixelX, s.cursorPixelX);
    EXPECT_FLOAT_EQ(g_MapCursor.cursorPixelY, s.cursorPixelY);
    EXPECT_FLOAT_EQ(enemy.pixelX, s.cursorPixelX + 180.0f);
    EXPECT_FLOAT_EQ(enemy.pixelY, s.cursorPixelY + 180.0f);
    EXPECT_EQ(g_BattleField.enemyTurn.enemyTurnStep, s.step);
  }
  EXPECT_EQ(g_BattleField.enemies[0]->cellX, 9) << "only the acting enemy walks";
  EXPECT_EQ(g_MapCursor.pathStep, 0);
}

// The cursor frame and the swap highlight: the animation frame picks the
// source, the position is the map position less the camera.
TEST_F(MapCursorTest, CursorAndSwapHighlightQuads) {
  g_BattleCamera.cameraX = 100;
  g_BattleCamera.cameraY = 50;
  const struct Case {
    const char* what;
    int phase;
    int cursorBlink;
    uint8_t picked;
    int swapBlink;
    std::vector<std::string> quads;
  } cases[] = {
      {"first frame", PHASE_FREE_CURSOR, 0, 0, 0,
       {"Q35 (202,582,68,68)->(376,366,68,68) z32837 FFFFFFFF"}},
      {"second frame from the 13th count", PHASE_FREE_CURSOR, 12, 0, 0,
       {"Q35 (270,582,68,68)->(376,366,68,68) z32837 FFFFFFFF"}},
      {"the count wraps after 51", PHASE_ENEMY_BANNER, 51, 0, 0,
       {"Q35 (202,582,68,68)->(376,366,68,68) z32837 FFFFFFFF"}},
      {"not drawn past the enemy banner", PHASE_ENEMY_TURN, 0, 0, 0, {}},
      {"the swap highlight", PHASE_PLAYER_START, 0, 1, 9,
       {"Q35 (202,582,68,68)->(376,366,68,68) z32837 FFFFFFFF",
        "Q32 (60,30,60,60)->(500,250,60,60) z32857 AAFFFFFF"}},
      {"the swap highlight wraps after 29", PHASE_PLAYER_START, 0, 1, 29,
       {"Q35 (202,582,68,68)->(376,366,68,68) z32837 FFFFFFFF",
        "Q32 (0,30,60,60)->(500,250,60,60) z32857 AAFFFFFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_BattleScene.phase = c.phase;
    PutCursor(5, 4);
    g_MapCursor.cursorBlink = c.cursorBlink;
    g_MapCursor.swapPicked = c.picked;
    g_MapCursor.swapBlink = c.swapBlink;
    g_MapCursor.swapCellX = 7;
    g_MapCursor.swapCellY = 2;
    const std::vector<std::string> quads = Record([] {
      DrawMapCursor();
      DrawFormationSwapHighlight();
    });
    EXPECT_EQ(quads, c.quads);
  }
}

// The free cursor's keys on players, enemies and empty cells.
TEST_F(MapCursorTest, FreeCursorKeys) {
  const struct Case {
    const char* what;
    int cursorX, cursorY;
    ButtonMask key;
    int phase;
    int endX, endY;
  } cases[] = {
      {"decide on a ready unit: path input", 2, 2, kButtonDecide, PHASE_PATH_INPUT, 2, 2},
      {"decide on a done unit: nothing", 4, 2, kButtonDecide, PHASE_FREE_CURSOR, 4, 2},
      {"status on a unit: the status window", 4, 2, kButtonStatus, PHASE_STATUS, 4, 2},
      {"status on an enemy: the status window", 8, 8, kButtonStatus, PHASE_STATUS, 8, 8},
      {"next unit on a player: the next ready one after it", 2, 2, kButtonNextUnit,
       PHASE_FREE_CURSOR, 6, 2},
      {"next unit on the last ready player: from the start", 6, 2, kButtonNextUnit,
       PHASE_FREE_CURSOR, 2, 2},
      {"next unit on an enemy: the next live enemy", 8, 8, kButtonNextUnit, PHASE_FREE_CURSOR,
       12, 8},
      {"next unit on the last enemy: from the start", 12, 8, kButtonNextUnit, PHASE_FREE_CURSOR,
       8, 8},
      {"next unit on an empty cell: the first ready player", 0, 0, kButtonNextUnit,
       PHASE_FREE_CURSOR, 2, 2},
      {"decide and next unit together: the chosen unit keeps the cursor", 2, 2,
       kButtonDecide | kButtonNextUnit, PHASE_PATH_INPUT, 2, 2},
      {"next unit with decide on a done unit still jumps", 4, 2, kButtonDecide | kButtonNextUnit,
       PHASE_FREE_CURSOR, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deploy(0, 2, 2);
    Deploy(1, 4, 2).acted = kActedDone;
    Deploy(6, 6, 2);
    FreeStageUnits(g_BattleField);
    AddEnemy(8, 8);
    AddEnemy(10, 8).dead = 1;
    AddEnemy(12, 8);
    RebuildOccupancyGrids(g_BattleField);
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    PutCursor(c.cursorX, c.cursorY);
    Keys(0);
    Keys(c.key);
    UpdateFreeCursorPhase();
    EXPECT_EQ(g_BattleScene.phase, c.phase);
    EXPECT_EQ(g_MapCursor.cursorX, c.endX);
    EXPECT_EQ(g_MapCursor.cursorY, c.endY);
  }
}

// Decide and the next-unit key in one frame: the path starts on the chosen
// unit with the cursor there, so an enemy beside the unit still blocks it.
TEST_F(MapCursorTest, PathOfAUnitChosenWithTheNextUnitKeyStartsAtTheUnit) {
  Deploy(0, 2, 2);
  Deploy(6, 6, 2);
  AddEnemy(3, 2);
  RebuildOccupancyGrids(g_BattleField);
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  PutCursor(2, 2);
  Keys(0);
  Keys(kButtonDecide | kButtonNextUnit);
  UpdateFreeCursorPhase();
  ASSERT_EQ(g_BattleScene.phase, PHASE_PATH_INPUT);
  Keys(0);
  Keys(kButtonRight);
  UpdateMovePathPhase();
  EXPECT_EQ(g_MapCursor.pathLength, 0) << "the step onto the enemy is refused";
  EXPECT_EQ(g_MapCursor.cursorX, 2);
}

TEST_F(MapCursorTest, NextUnitWithNoReadyPlayerStays) {
  Deploy(0, 2, 2).acted = kActedDone;
  PutCursor(0, 0);
  Keys(kButtonNextUnit);
  UpdateFreeCursorPhase();
  EXPECT_EQ(g_MapCursor.cursorX, 0);
  EXPECT_EQ(g_MapCursor.cursorY, 0);
}

// Decide at the path's end: a free cell starts the walk, a unit's cell is
// refused, the start cell acts in place; cancel puts the unit back.
TEST_F(MapCursorTest, PathDecideAndCancel) {
  const struct Case {
    const char* what;
    std::vector<void (*)()> steps;
    ButtonMask key;
    int phase;
  } cases[] = {
      {"a free cell", {StepPathRight}, kButtonDecide, PHASE_MOVE},
      {"the ally's cell", {StepPathDown}, kButtonDecide, PHASE_PATH_INPUT},
      {"the start cell", {}, kButtonDecide, PHASE_MOVE},
      {"cancel", {StepPathRight, StepPathRight}, kButtonCancel, PHASE_FREE_CURSOR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPlayerCharacter& grits = Deploy(0, 5, 5);
    Deploy(1, 5, 6);
    RebuildOccupancyGrids(g_BattleField);
    PutCursor(5, 5);
    g_BattleScene.phase = PHASE_FREE_CURSOR;
    Keys(0);
    Keys(kButtonDecide);
    UpdateFreeCursorPhase();
    ASSERT_EQ(g_BattleScene.phase, PHASE_PATH_INPUT);
    EXPECT_EQ(grits.rangeShown, 1);
    Keys(0);
    for (auto s : c.steps) s();
    Keys(c.key);
    UpdateMovePathPhase();
    EXPECT_EQ(g_BattleScene.phase, c.phase);
    if (c.key == kButtonCancel) {
      EXPECT_EQ(g_MapCursor.pathLength, 0);
      EXPECT_EQ(g_MapCursor.cursorX, 5);
      EXPECT_EQ(grits.rangeShown, 0);
    }
  }
}

// The arrow pieces of a path: tail, straight, corner and head pieces with
// their angles, each at its cell minus the camera.
TEST_F(MapCursorTest, PathArrowPieces) {
  const struct Case {
    const char* what;
    std::vector<int> codes;
    std::vector<std::string> pieces;  // source x, angle, screen x, screen y
  } cases[] = {
      {"empty: nothing", {}, {}},
      {"one step right", {6}, {"592 0 260 320", "772 0 320 320"}},
      {"straight down", {2, 2}, {"592 16384 260 320", "652 16384 260 380", "772 16384 260 440"}},
      {"corners", {2, 4, 8, 6},
       {"592 16384 260 320", "712 49152 260 380", "712 0 200 380", "712 16384 200 320",
        "772 0 260 320"}},
      {"up then right, right then up", {8, 6, 8},
       {"592 49152 260 320", "712 16384 260 260", "712 49152 320 260", "772 49152 320 200"}},
  };
  g_BattleCamera.cameraX = 100;
  g_BattleCamera.cameraY = 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_MapCursor = MapCursor();
    g_MapCursor.pathStartX = 3;
    g_MapCursor.pathStartY = 5;
    g_MapCursor.pathLength = static_cast<int32_t>(c.codes.size());
    for (size_t i = 0; i < c.codes.size(); ++i) g_MapCursor.pathCodes[i] = c.codes[i];
    kit::StartRecording();
    DrawMovePathArrows();
    std::vector<std::string> pieces;
    for (const kit::RecordedCall& call : kit::StopRecording()) {
      if (call.op != "LunaSprite::DrawQuadRotated") continue;
      EXPECT_EQ(slotOf_[call.object], 35);
      EXPECT_EQ(call.src.y, 277);
      pieces.push_back(std::to_string(int(call.src.x)) + " " + std::to_string(call.angle & 0xFFFF) +
                       " " + std::to_string(int(call.dst.x)) + " " + std::to_string(int(call.dst.y)));
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

// The preparation screen's formation swap: pick one unit, then another (or
// the same one), and cancel on an empty cell to leave the map mode.
TEST_F(MapCursorTest, FormationSwap) {
  const struct Case {
    const char* what;
    int firstX;
    int secondX, secondY;
    ButtonMask secondKey;
    int gritsX, riaX;
    int picked;
    int prepMode;
  } cases[] = {
      {"two units trade cells", 3, 7, 5, kButtonDecide, 7, 3, 0, PREP_MAP},
      // The unit picked first stands later in the list: once moved onto the
      // cursor cell it is met again by the same walk and must stay traded.
      {"picked the other way round, they trade too", 7, 3, 5, kButtonDecide, 7, 3, 0, PREP_MAP},
      {"the same unit twice stays", 3, 3, 5, kButtonDecide, 3, 7, 0, PREP_MAP},
      {"cancel on a unit does nothing", 3, 7, 5, kButtonCancel, 3, 7, 1, PREP_MAP},
      {"cancel on an empty cell leaves the map mode", 3, 5, 5, kButtonCancel, 3, 7, 1, PREP_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_MapCursor = MapCursor();
    g_PrepScene.mode = PREP_MAP;
    g_ChapterProgress.hudNumber = 4;
    CPlayerCharacter& grits = Deploy(0, 3, 5);
    CPlayerCharacter& ria = Deploy(1, 7, 5);
    PutCursor(c.firstX, 5);
    Keys(0);
    Keys(kButtonDecide);
    UpdateFormationSwap();
    ASSERT_EQ(g_MapCursor.swapPicked, 1);
    PutCursor(c.secondX, c.secondY);
    Keys(0);
    Keys(c.secondKey);
    UpdateFormationSwap();
    EXPECT_EQ(grits.cellX, c.gritsX);
    EXPECT_EQ(ria.cellX, c.riaX);
    EXPECT_FLOAT_EQ(grits.pixelX, CellToMapPixel(c.gritsX));
    EXPECT_FLOAT_EQ(ria.pixelX, CellToMapPixel(c.riaX));
    EXPECT_EQ(g_MapCursor.swapPicked, c.picked);
    EXPECT_EQ(g_PrepScene.mode, c.prepMode);
    EXPECT_EQ(g_ChapterProgress.hudNumber, c.prepMode == PREP_MENU ? 1 : 4);
  }
}

}  // namespace
