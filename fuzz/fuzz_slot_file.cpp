// Any bytes as a slot file, read into the fourteen characters and the item
// lists: whatever the file says, the game that comes out must be playable
// (a placeholder item, inventories naming items of the list, cells on the
// grid, stats the battle can use) and must write a file again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/field/battle_field.h"
#include "battle/field/occupancy_grid.h"
#include "battle/items/item.h"
#include "battle/units/player_character.h"
#include "save/save_file.h"
#include "save/slot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    CreatePlayerParty();
    std::atexit([] {
      for (CPlayerCharacter* p : g_BattleField.players) delete p;
      g_BattleField.players.clear();
      ClearItems(g_ItemStore);
    });
    return true;
  }();
  (void)ready;
  SaveLineReader reader =
      SaveLineReader::FromText(std::string(reinterpret_cast<const char*>(data), size));
  ReadSlotFile(reader);

  const ItemStore& store = g_ItemStore;
  if (store.partyItems.empty() || store.partyCount != static_cast<int32_t>(store.partyItems.size()))
    __builtin_trap();
  for (const CPlayerCharacter* p : g_BattleField.players) {
    for (int32_t slot : p->inventory) {
      if (slot < 0 || slot >= store.partyCount) __builtin_trap();
    }
    if (!IsGridCell(p->cellX, p->cellY)) __builtin_trap();
    if (p->maxHp < 1 || p->hp > p->maxHp || p->move < 0 || p->move > 20) __builtin_trap();
    if (p->dead != 0 || p->status != 0) __builtin_trap();
  }
  const std::string again = BuildSlotFileText();
  if (again.empty()) __builtin_trap();
  return 0;
}
