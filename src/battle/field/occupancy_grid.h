// Battle maps have at most 100 x 100 cells; every per-cell grid of the battle
// (the field's occupancy grids and each unit's search grids) is one flat array
// of 10,000 signed 32-bit cells indexed x * 100 + y.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kGridSide = 100;
constexpr int32_t kGridCells = kGridSide * kGridSide;

using OccupancyGrid = std::array<int32_t, kGridCells>;

// True when (x, y) is a cell of the 100 x 100 grid.
inline bool IsGridCell(int32_t x, int32_t y) {
  return x >= 0 && x < kGridSide && y >= 0 && y < kGridSide;
}

// Index of cell (x, y); only for cells that pass IsGridCell.
inline int32_t GridIndex(int32_t x, int32_t y) { return x * kGridSide + y; }

// Pixel position of a cell on the map picture: units stand three cells in.
inline float CellToMapPixel(int32_t cell) { return static_cast<float>((cell + 3) * 60); }
