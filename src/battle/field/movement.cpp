// Breadth-first movement search and attack range.
#include "battle/field/movement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/field/battle_field.h"
#include "battle/units/base_character.h"

// A step is refused off the map, for a faction outside 0 to 2, or onto a cell already reached at
// cost + 1 or less. It is also refused onto a cell holding the other side (faction 0 is stopped by
// enemies, factions 1 and 2 by players) or onto a blocking obstacle. Units of the unit's own side
// do not stop it.
bool TryEnterCell(CBaseCharacter* unit, const BattleField& field, int32_t x, int32_t y,
                  int32_t cost, int32_t code) {
  if (!IsMapCell(x, y)) return false;
  if (unit->faction < 0 || unit->faction > 2) return false;
  const int32_t i = GridIndex(x, y);
  if (unit->moveCostGrid[i] <= cost + 1) return false;
  const int32_t otherSide = unit->faction == 0 ? kSideEnemy : kSidePlayer;
  if (field.unitSideGrid[i] == otherSide) return false;
  if (field.obstacleKindGrid[i] == kObstacleBlocking) return false;
  unit->moveCostGrid[i] = cost + 1;
  unit->stepDirectionGrid[i] = code;
  return true;
}

// The cost grid starts at move + 1, which means unreached. The search is breadth-first and every
// step costs 1, so a cell's first reach is its cheapest. TryEnterCell relies on this to refuse
// later visits.
void ComputeMoveRange(CBaseCharacter* unit, const BattleField& field) {
  if (unit == nullptr) return;
  const int32_t move = unit->move;
  unit->moveCostGrid.fill(move + 1);
  unit->attackRangeGrid.fill(0);
  unit->stepDirectionGrid.fill(0);
  // A unit off the grid has no range at all.
  if (!IsGridCell(unit->cellX, unit->cellY)) return;

  // The queue lives for one call; its room is reserved from the move so it
  // rarely grows. Reused between calls to spare the allocation.
  static thread_local std::vector<MoveRangeNode> queue;
  queue.clear();
  const int64_t side = 2 * static_cast<int64_t>(std::max(move, 0)) + 1;
  // Example: move 3 gives a side of 7 and 7 x 7 / 2 + 1 = 25 slots; a negative move reserves one
  // slot.
  const int64_t want = std::min<int64_t>(side * side / 2 + 1, kGridCells);
  queue.reserve(static_cast<size_t>(want));

  unit->moveCostGrid[GridIndex(unit->cellX, unit->cellY)] = 0;
  queue.push_back({unit->cellX, unit->cellY, 0, -1});
  for (size_t n = 0; n < queue.size(); ++n) {
    const MoveRangeNode node = queue[n];
    // Nodes at the full move are kept but not expanded, so no reached cell costs more than move.
    if (node.cost >= move) continue;
    // Neighbour order and the codes pointing back to this node.
    const int32_t steps[4][3] = {{-1, 0, 6}, {1, 0, 4}, {0, -1, 2}, {0, 1, 8}};
    for (const auto& s : steps) {
      const int32_t nx = node.x + s[0];
      const int32_t ny = node.y + s[1];
      if (TryEnterCell(unit, field, nx, ny, node.cost, s[2])) {
        queue.push_back({nx, ny, unit->moveCostGrid[GridIndex(nx, ny)], static_cast<int32_t>(n)});
      }
    }
  }
  ComputeAttackRange(unit);
}

void ComputeMoveRange(CBaseCharacter* unit) { ComputeMoveRange(unit, g_BattleField); }

// This needs moveCostGrid already filled by ComputeMoveRange. Only the square within move of the
// unit is scanned for reachable cells. A target is a cell the unit cannot walk to that lies within
// rangeMin to rangeMax Manhattan steps of some reachable cell. Example: a unit at (5, 5) with move
// 0 and range 2-2 marks the eight cells exactly two steps away.
void ComputeAttackRange(CBaseCharacter* unit) {
  const int32_t move = unit->move;
  const int32_t rangeMin = unit->rangeMin;
  const int32_t rangeMax = unit->rangeMax;
  if (move < 0 || rangeMax < 0) return;
  const int32_t x0 = std::max(0, unit->cellX - move);
  const int32_t x1 = std::min({kGridSide - 1, MapBounds.maxX, unit->cellX + move});
  const int32_t y0 = std::max(0, unit->cellY - move);
  const int32_t y1 = std::min({kGridSide - 1, MapBounds.maxY, unit->cellY + move});
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      if (unit->moveCostGrid[GridIndex(x, y)] > move) continue;
      const int32_t tx0 = std::max(0, x - rangeMax);
      const int32_t tx1 = std::min(kGridSide - 1, x + rangeMax);
      const int32_t ty0 = std::max(0, y - rangeMax);
      const int32_t ty1 = std::min(kGridSide - 1, y + rangeMax);
      for (int32_t tx = tx0; tx <= tx1; ++tx) {
        const int32_t dx = std::abs(tx - x);
        for (int32_t ty = ty0; ty <= ty1; ++ty) {
          const int32_t i = GridIndex(tx, ty);
          if (unit->moveCostGrid[i] <= move) continue;
          const int32_t d = dx + std::abs(ty - y);
          if (d >= rangeMin && d <= rangeMax) unit->attackRangeGrid[i] = 1;
        }
      }
    }
  }
}
