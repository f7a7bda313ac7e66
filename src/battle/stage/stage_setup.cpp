#include "battle/stage/stage_setup.h"

#include <cstdio>
#include <memory>

#include "battle/field/battle_field.h"
#include "battle/field/occupancy_grid.h"
#include "battle/field/trap.h"
#include "battle/stage/stage_file.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "screens/chapter_flow.h"

namespace {

constexpr int32_t kMaxMapSide = 100;

bool InRange(int32_t kind, int32_t low, int32_t high) { return kind >= low && kind <= high; }

}  // namespace

void PlaceStageObjects(const CMapModel& map) {
  BattleField& field = g_BattleField;
  field.trapCount = 0;
  int32_t enemyNumber = 0;
  for (const CObjectChip& record : map.objects) {
    // Every grid of the battle is 100 x 100: a record outside it has no cell.
    if (!IsGridCell(record.x, record.y)) continue;
    const int32_t kind = record.kind;
    if (InRange(kind, 1, 99)) {
      // Only an enemy actually appended counts, so listIndex stays its
      // position in the enemy list.
      if (SpawnEnemyFromChip(record, field, enemyNumber) != nullptr) ++enemyNumber;
    } else if (InRange(kind, 100, 139)) {
      SpawnObstacleFromChip(record, field, enemyNumber);
    } else if (InRange(kind, 140, 199)) {
      SpawnTrapFromChip(record, field);
    } else if (kind >= 200) {
      const int64_t characterId = static_cast<int64_t>(kind) - 200;
      for (CPlayerCharacter* player : field.players) {
        if (player == nullptr || player->id != characterId) continue;
        player->cellX = record.x;
        player->cellY = record.y;
        player->pixelX = CellToMapPixel(record.x);
        player->pixelY = CellToMapPixel(record.y);
        player->acted = kActedReady;
      }
    }
  }
}

bool SetUpStage(const CStageModel& model) {
  const CMapModel* chosen = nullptr;
  for (const CMapModel& map : model.maps) {
    if (map.selector == 0) {
      chosen = &map;
      break;
    }
  }
  if (chosen == nullptr) {
    std::fprintf(stderr, "stage: no map with selector 0; nothing placed\n");
    return false;
  }
  // The cursor, the movement search and the grids cover at most 100 x 100
  // cells; a map outside that size cannot be played.
  if (chosen->width < 1 || chosen->width > kMaxMapSide || chosen->height < 1 ||
      chosen->height > kMaxMapSide) {
    std::fprintf(stderr, "stage: map size %d x %d outside 1..100; nothing placed\n",
                 chosen->width, chosen->height);
    return false;
  }
  MapBounds.maxX = chosen->width - 1;
  MapBounds.maxY = chosen->height - 1;
  LoadMapBackground(chosen->imageId);
  g_BattleField.trapCount = 0;
  PlaceStageObjects(*chosen);
  return true;
}

void LoadStage() {
  auto info = std::make_unique<CStageInfo>();
  if (g_ChapterProgress.chapter != 0) return;
  if (!LoadStageFile(*info)) return;
  SetUpStage(info->model);
}
