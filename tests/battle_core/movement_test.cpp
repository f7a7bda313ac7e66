// The movement search on small maps drawn as text.
//
// Map legend: '.' ground, '@' the searching unit, 'A' a unit of its side,
// 'E' a unit of the other side, '#' a blocking obstacle, 'o' an obstacle that
// does not block, 'T' a trap. The map's size is the map bounds unless a case
// gives narrower ones.
// Result legend: a digit is the step count of a reachable cell, '*' an
// attack-only cell, '.' neither.
#include <string>
#include <vector>

#include "battle/field/movement.h"
#include "battle_fixture.h"

namespace {

// One map case. The map is drawn with the legend above, and expected is compared with Render's
// output.
struct MoveCase {
  const char* what;
  std::vector<std::string> map;
  int32_t move, rangeMin, rangeMax;
  std::vector<std::string> expected;
  std::vector<std::string> directions;  // stepDirectionGrid, empty: not checked
  int32_t faction = 0;
  // Only the last column can be narrowed; maxY always comes from the map's height.
  int32_t boundsX = -1;  // last column, -1: the map's
};

// In the wall case, (2,0) is reached at cost 4 by going down, across and up. The wall cell shows
// '*' because it is next to the start cell. In the bow-around case, a cell is '*' when it is
// exactly 2 from some reachable cell and not reachable itself. For example, (1,1) is 2 from the
// start, but (0,0) is at least 3 from every reachable cell, so it stays '.'. In the ties case,
// (1,1) can be reached at cost 2 through (1,0) or (0,1); its 8 points back up to (1,0).
const MoveCase kCases[] = {
    {"move 0 reaches only its own cell",
     {".....", ".....", "..@..", ".....", "....."}, 0, 1, 1,
     {".....", "..*..", ".*0*.", "..*..", "....."}, {}, 0, -1},
    {"an ally is passed through",
     {"@A..."}, 3, 1, 1, {"0123*"}, {}, 0, -1},
    {"an enemy is never entered but can be attacked",
     {"@E..."}, 3, 1, 1, {"0*..."}, {}, 0, -1},
    {"an enemy's side sees players as the other side",
     {"@E..."}, 3, 1, 1, {"0*..."}, {}, 1, -1},
    {"a wall forces a detour",
     {"@#.", "..."}, 4, 1, 1, {"0*4", "123"}, {}, 0, -1},
    {"traps and passable obstacles are ground",
     {"@oT."}, 3, 1, 1, {"0123"}, {}, 0, -1},
    {"the corner (0, 0)",
     {"@..", "...", "..."}, 1, 1, 1, {"01*", "1*.", "*.."}, {}, 0, -1},
    {"a bow reaches two cells only",
     {".....", ".....", "..@..", ".....", "....."}, 0, 2, 2,
     {"..*..", ".*.*.", "*.0.*", ".*.*.", "..*.."}, {}, 0, -1},
    {"a bow around a reachable area",
     {".....", ".....", "..@..", ".....", "....."}, 1, 2, 2,
     {".***.", "**1**", "*101*", "**1**", ".***."}, {}, 0, -1},
    {"map bounds stop the walk but not the weapon",
     {"@...."}, 4, 1, 1, {"012*."}, {}, 0, 2},
    {"ties keep the direction of the node taken first",
     {"@..", "...", "..."}, 2, 1, 1, {"012", "12*", "2*."}, {"044", "880", "800"}, 0, -1},
    {"a unit outside the three factions stays put",
     {"@..", "..."}, 3, 1, 1, {"0*.", "*.."}, {"000", "000"}, 3, -1},
};

// Shared helpers. The same unit_ is reused for every case, and Lay overwrites its faction, move,
// range and position each time.
class Movement : public BattleTest {
 protected:
  // Lays a map on the field's grids and returns the searching unit.
  CEnemyCharacter* Lay(const MoveCase& c) {
    const int32_t h = static_cast<int32_t>(c.map.size());
    const int32_t w = static_cast<int32_t>(c.map[0].size());
    // A boundsX narrower than the map lets cells exist on the grid while the walk may not enter
    // them.
    MapBounds.maxX = c.boundsX >= 0 ? c.boundsX : w - 1;
    MapBounds.maxY = h - 1;
    // The side markers flip with the faction, so 'E' is always the other side and 'A' the unit's
    // own, whichever side searches.
    const int32_t ownSide = c.faction == 0 ? kSidePlayer : kSideEnemy;
    const int32_t otherSide = c.faction == 0 ? kSideEnemy : kSidePlayer;
    unit_.faction = c.faction;
    unit_.move = c.move;
    unit_.rangeMin = c.rangeMin;
    unit_.rangeMax = c.rangeMax;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t i = GridIndex(x, y);
        switch (c.map[y][x]) {
          // The searching unit's own cell also carries its side, the same as an ally.
          case '@': SetGridPosition(&unit_, x, y); g_BattleField.unitSideGrid[i] = ownSide; break;
          case 'A': g_BattleField.unitSideGrid[i] = ownSide; break;
          case 'E': g_BattleField.unitSideGrid[i] = otherSide; break;
          case '#': g_BattleField.obstacleKindGrid[i] = kObstacleBlocking; break;
          case 'o': g_BattleField.obstacleKindGrid[i] = kObstaclePassable; break;
          // A trap is marked by its kind, with id 0.
          case 'T': g_BattleField.trapKindGrid[i] = kTrapPresent; g_BattleField.trapIdGrid[i] = 0; break;
          default: break;
        }
      }
    }
    return &unit_;
  }

  // Reachable cells hold a step count of at most move, and unreached cells hold move + 1, so the
  // comparison separates them. A count above 9 would not print as a digit, so Render is only used
  // on maps with move 4 or less.
  std::vector<std::string> Render(int32_t w, int32_t h) const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
      std::string row;
      for (int32_t x = 0; x < w; ++x) {
        const int32_t i = GridIndex(x, y);
        if (unit_.moveCostGrid[i] <= unit_.move) {
          row += static_cast<char>('0' + unit_.moveCostGrid[i]);
        } else {
          row += unit_.attackRangeGrid[i] == 1 ? '*' : '.';
        }
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The direction codes print as raw digits: 0 for none, and 2, 4, 6 and 8 as decoded in the maze
  // test below.
  std::vector<std::string> Directions(int32_t w, int32_t h) const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
      std::string row;
      for (int32_t x = 0; x < w; ++x) row += static_cast<char>('0' + unit_.stepDirectionGrid[GridIndex(x, y)]);
      rows.push_back(row);
    }
    return rows;
  }

  CEnemyCharacter unit_;
};

// All cases run in one test and share the field grids and unit_, so the grids are rebuilt first to
// keep one case's walls and units out of the next.
TEST_F(Movement, MapCases) {
  for (const MoveCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RebuildOccupancyGrids(g_BattleField);  // empty grids
    CEnemyCharacter* unit = Lay(c);
    ComputeMoveRange(unit, g_BattleField);
    const int32_t w = static_cast<int32_t>(c.map[0].size());
    const int32_t h = static_cast<int32_t>(c.map.size());
    EXPECT_EQ(Render(w, h), c.expected);
    if (!c.directions.empty()) {
      EXPECT_EQ(Directions(w, h), c.directions);
    }
    // Nothing is reached outside the drawn map (the weapon may reach past
    // it: attack cells are only kept within the 100 x 100 grid).
    for (int32_t x = 0; x < kGridSide; ++x) {
      for (int32_t y = 0; y < kGridSide; ++y) {
        if (x < w && y < h) continue;
        const int32_t i = GridIndex(x, y);
        // After a search, every unreached cell must hold move + 1 and no direction, even far
        // outside the drawn map.
        ASSERT_EQ(unit->moveCostGrid[i], c.move + 1) << x << "," << y;
        ASSERT_EQ(unit->stepDirectionGrid[i], 0) << x << "," << y;
      }
    }
  }
}

TEST_F(Movement, OpenGroundMatchesManhattanDistance) {
  RebuildOccupancyGrids(g_BattleField);
  // No unit sides are set on the grid, so faction 1 searches open ground out to the full 100 x 100
  // bounds.
  MapBounds.maxX = MapBounds.maxY = 99;
  unit_.faction = 1;
  unit_.move = 6;
  unit_.rangeMin = 1;
  unit_.rangeMax = 2;
  SetGridPosition(&unit_, 50, 50);
  ComputeMoveRange(&unit_, g_BattleField);
  int reachable = 0, attack = 0;
  for (int32_t x = 0; x < kGridSide; ++x) {
    for (int32_t y = 0; y < kGridSide; ++y) {
      const int32_t d = std::abs(x - 50) + std::abs(y - 50);
      const int32_t i = GridIndex(x, y);
      if (d <= 6) {
        ASSERT_EQ(unit_.moveCostGrid[i], d);
        ++reachable;
      } else {
        ASSERT_EQ(unit_.moveCostGrid[i], 7);
        ASSERT_EQ(unit_.attackRangeGrid[i], d <= 8 ? 1 : 0);
        attack += unit_.attackRangeGrid[i];
      }
    }
  }
  // Cells within Manhattan distance 6 of a point number 2·6·7 + 1 = 85. The rings at distances 7
  // and 8 hold 4·7 + 4·8 = 60 cells, and these are the attack-only cells for range 1 to 2.
  EXPECT_EQ(reachable, 85);
  EXPECT_EQ(attack, 60);
}

// Following stepDirectionGrid from any reachable cell must lower the cost by exactly one per step
// and end at the start after cost steps. This shows the directions point back along a shortest
// path. The decoding is 6 for +x, 4 for -x, 2 for +y and 8 for -y.
TEST_F(Movement, WalkingDirectionsBackLeadsToTheStart) {
  // Move 12 is enough to reach every open cell of this 7 x 4 maze.
  const MoveCase maze{"maze",
                      {"@.#....", ".##.##.", "...#...", "#.....#"}, 12, 1, 1, {}, {}, 0, -1};
  RebuildOccupancyGrids(g_BattleField);
  CEnemyCharacter* unit = Lay(maze);
  ComputeMoveRange(unit, g_BattleField);
  for (int32_t x = 0; x < 7; ++x) {
    for (int32_t y = 0; y < 4; ++y) {
      int32_t cost = unit->moveCostGrid[GridIndex(x, y)];
      if (cost > unit->move) continue;
      int32_t cx = x, cy = y;
      for (int32_t step = 0; step < cost; ++step) {
        switch (unit->stepDirectionGrid[GridIndex(cx, cy)]) {
          case 6: ++cx; break;
          case 4: --cx; break;
          case 2: ++cy; break;
          case 8: --cy; break;
          default: FAIL() << "no direction at " << cx << "," << cy;
        }
        // Each step must land on a cell whose cost is one lower, so a wrong direction fails at the
        // first bad step rather than only at the end.
        ASSERT_EQ(unit->moveCostGrid[GridIndex(cx, cy)], cost - step - 1);
      }
      EXPECT_EQ(cx, 0);
      EXPECT_EQ(cy, 0);
    }
  }
}

}  // namespace

namespace {

// Bounds a damaged stage could give, and a unit standing off the grid: the
// search stays inside the 100 x 100 grid.
TEST_F(Movement, GridEdgeHoldsWhateverTheBounds) {
  // At (99, 99) with move 2, only cells inside the grid count: 1 + 2 + 3 = 6. A unit off the grid
  // or at a negative cell does not even count its own cell.
  const struct {
    const char* what;
    int32_t x, y, boundsX, boundsY;
    int32_t reachable;
  } cases[] = {
      {"corner (99, 99) with bounds past the grid", 99, 99, 150, 400, 6},
      {"a unit off the grid reaches nothing", 100, 5, 150, 150, 0},
      {"a unit at a negative cell reaches nothing", -1, -1, 99, 99, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RebuildOccupancyGrids(g_BattleField);
    MapBounds.maxX = c.boundsX;
    MapBounds.maxY = c.boundsY;
    unit_.faction = 1;
    unit_.move = 2;
    unit_.rangeMin = 1;
    unit_.rangeMax = 1;
    // The cell is set directly rather than through SetGridPosition, so off-grid and negative
    // positions reach the search as given.
    unit_.cellX = c.x;
    unit_.cellY = c.y;
    ComputeMoveRange(&unit_, g_BattleField);
    int32_t reachable = 0;
    // The whole moveCostGrid is counted, so a stray reachable cell anywhere in the grid would
    // raise the total.
    for (int32_t v : unit_.moveCostGrid) reachable += v <= unit_.move;
    EXPECT_EQ(reachable, c.reachable);
  }
}

}  // namespace
