// Stage set-up on whatever the reader accepts: records with any kind, cell
// and weapon ids must place only what fits the 100 x 100 grids, and the grid
// rebuild that follows must stay inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/player_character.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game keeps its fourteen characters for the whole run; here they are
  // freed at exit so the leak check sees only what set-up leaves behind.
  static bool ready = [] {
    CreatePlayerParty();
    std::atexit([] {
      for (CPlayerCharacter* p : g_BattleField.players) delete p;
      g_BattleField.players.clear();
    });
    return true;
  }();
  (void)ready;
  CStageInfo info;
  if (!TryParseStageBytes(data, size, info.model, nullptr)) return 0;
  ClearItems(g_ItemStore);
  AddPartyItem(g_ItemStore, 1);
  AddEnemyItem(g_ItemStore, 0);
  MapBounds = MapBoundsRecord();
  SetUpStage(info.model);
  RebuildOccupancyGrids(g_BattleField);
  FreeStageUnits(g_BattleField);
  return 0;
}
