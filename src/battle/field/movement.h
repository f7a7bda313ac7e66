// Movement and attack range: a breadth-first flood over the battle field's
// grids from a unit's cell that fills the unit's three search grids:
//   moveCostGrid      steps to each cell (move + 1 where not reachable)
//   attackRangeGrid   1 on unreachable cells within weapon range of a
//                     reachable one
//   stepDirectionGrid for each reached cell, the keypad digit of the
//                     neighbour it was reached from (6 right, 4 left,
//                     2 below, 8 above), 0 for the start and unreached cells
// Neighbours are tried in a fixed order so ties always resolve the same way.
#pragma once

#include <cstdint>

class CBaseCharacter;
struct BattleField;

// One entry of the search queue.
struct MoveRangeNode {
  int32_t x;
  int32_t y;
  int32_t cost;
  int32_t from;  // index of the node it was reached from, -1 for the start
};

// Fills the unit's grids for its current cell from the field's grids, which
// must have been rebuilt this frame.
void ComputeMoveRange(CBaseCharacter* unit, const BattleField& field);
void ComputeMoveRange(CBaseCharacter* unit);
// One step into (x, y) from a cell of the given cost; stores cost + 1 and
// the code on success.
bool TryEnterCell(CBaseCharacter* unit, const BattleField& field, int32_t x, int32_t y,
                  int32_t cost, int32_t code);
// Fills attackRangeGrid from moveCostGrid.
void ComputeAttackRange(CBaseCharacter* unit);
