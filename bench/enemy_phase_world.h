// The enemy phase's test ground for the benchmarks: 30 enemies against the 14
// players on a 40 x 40 map with walls. Walls stand every fourth column with a
// gap that alternates between top and bottom; the players stand on the left,
// every one deployed with a weapon; the enemies are spread over the right,
// half of them of each AI type.
#pragma once

#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"

inline CObjectChip BenchChip(int32_t kind, int32_t x, int32_t y, int32_t item = 0,
                             int32_t aiType = 0) {
  CObjectChip c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.itemId1 = item;
  c.aiType = aiType;
  return c;
}

// Fresh roster and item store on an empty 40 x 40 map; every player deployed
// with a weapon.
inline void SetUpBenchPlayers() {
  CreatePlayerParty();
  FreeStageUnits(g_BattleField);
  ClearItems(g_ItemStore);
  AddPartyItem(g_ItemStore, 1);
  AddEnemyItem(g_ItemStore, 0);
  MapBounds.maxX = 39;
  MapBounds.maxY = 39;
  for (CPlayerCharacter* p : g_BattleField.players) {
    for (int32_t& slot : p->inventory) slot = 0;
    p->deployed = 1;
    p->dead = 0;
    p->AddItem(AddPartyItem(g_ItemStore, p->id % 2 == 0 ? 10 : 5));
    p->UpdateBattleStats();
  }
}

inline void SetUpEnemyPhaseWorld() {
  SetUpBenchPlayers();
  for (int32_t x = 3; x < 40; x += 4) {
    const int32_t gap = (x / 4) % 2 == 0 ? 2 : 37;
    for (int32_t y = 0; y < 40; ++y) {
      if (y < gap - 1 || y > gap + 1) {
        SpawnObstacleFromChip(BenchChip(100, x, y), g_BattleField,
                              static_cast<int32_t>(g_BattleField.obstacles.size()));
      }
    }
  }
  for (int32_t i = 0; i < 14; ++i) {
    SetGridPosition(g_BattleField.players[i], 1 + (i % 2) * 12, 2 + i * 2);
  }
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t x = 14 + (i % 6) * 4;
    const int32_t y = 3 + (i / 6) * 7;
    CEnemyCharacter* e =
        SpawnEnemyFromChip(BenchChip(1, x, y, i % 3 == 0 ? 30 : 1, i % 2), g_BattleField, i);
    e->move = 6;
    e->UpdateBattleStats();
  }
  RebuildOccupancyGrids(g_BattleField);
}
