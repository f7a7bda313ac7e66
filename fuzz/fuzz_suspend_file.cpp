// Any bytes as a mid-battle file, laid over a battle set up as the first
// stage sets it up (four armed enemies, eighteen walls, three traps): every
// unit must stay on the grid with its pixel position from its cell, traps
// must be real ones on the grid, untriggered and hidden, and the grids must
// rebuild inside their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/field/battle_field.h"
#include "battle/field/occupancy_grid.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "save/save_file.h"
#include "save/slot_file.h"
#include "save/suspend_file.h"

namespace {

CMapModel FirstStageLayout() {
  CMapModel map;
  map.width = 20;
  map.height = 14;
  auto add = [&](int32_t kind, int32_t x, int32_t y, int32_t ai = 0, int32_t item = 0) {
    CObjectChip chip;
    chip.kind = kind;
    chip.x = x;
    chip.y = y;
    chip.aiType = ai;
    chip.itemId1 = item;
    map.objects.push_back(chip);
  };
  add(1, 12, 5, 0, 1);
  add(10, 15, 3, 1, 30);
  add(13, 14, 10, 0, 5);
  add(20, 17, 7, 1, 35);
  for (int32_t i = 0; i < 18; ++i) add(100, 7 + i % 9, 2 + i / 9);
  add(kTrapKindBearTrap, 11, 4);
  add(kTrapKindPitfall, 13, 6);
  add(kTrapKindBearTrap, 5, 11);
  add(200, 3, 6);
  add(201, 2, 5);
  add(206, 2, 7);
  return map;
}

bool CellPixelsMatch(const CBaseCharacter& u) {
  return IsGridCell(u.cellX, u.cellY) && u.pixelX == CellToMapPixel(u.cellX) &&
         u.pixelY == CellToMapPixel(u.cellY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CMapModel stage = [] {
    CreatePlayerParty();
    std::atexit([] {
      FreeStageUnits(g_BattleField);
      for (CPlayerCharacter* p : g_BattleField.players) delete p;
      g_BattleField.players.clear();
      ClearItems(g_ItemStore);
    });
    return FirstStageLayout();
  }();
  FreeStageUnits(g_BattleField);
  ClearItems(g_ItemStore);
  AddPartyItem(g_ItemStore, 1);
  AddEnemyItem(g_ItemStore, 0);
  g_BattleField.trapCount = 0;
  PlaceStageObjects(stage);
  const size_t stageTraps = g_BattleField.traps.size();

  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    // The check a load runs first, on the input against the slot file of
    // the game as it stands.
    SaveLineReader slotFile = SaveLineReader::FromText(BuildSlotFileText());
    SaveLineReader battleFile = SaveLineReader::FromText(text);
    const int32_t apart =
        CharacterWhereSuspendFilesDisagree(slotFile, battleFile, g_BattleField.players.size());
    if (apart < -1 || apart >= static_cast<int32_t>(g_BattleField.players.size())) __builtin_trap();
  }
  SaveLineReader reader = SaveLineReader::FromText(text);
  ReadBattleSuspendFile(reader, g_BattleField, g_ItemStore);

  for (const CPlayerCharacter* p : g_BattleField.players) {
    if (!CellPixelsMatch(*p) || p->maxHp < 1 || p->hp > p->maxHp || p->move > 20) __builtin_trap();
  }
  for (const CEnemyCharacter* e : g_BattleField.enemies) {
    if (!CellPixelsMatch(*e) || e->maxHp < 1 || e->hp > e->maxHp || e->move > 20) __builtin_trap();
    if (e->status < 0 || e->status > 2) __builtin_trap();
  }
  if (g_BattleField.traps.size() < stageTraps) __builtin_trap();
  for (const CTrapBaseObject* t : g_BattleField.traps) {
    if (!IsGridCell(t->cellX, t->cellY) || t->triggered != 0 || t->revealed != 0) __builtin_trap();
    if (t->kind != kTrapKindBearTrap && t->kind != kTrapKindPitfall) __builtin_trap();
    if (t->turns < 0 || t->turns > 99) __builtin_trap();
  }
  RebuildOccupancyGrids(g_BattleField);
  // Whatever was read, the two files the next suspend writes belong together.
  const std::string written = BuildBattleSuspendText(g_BattleField, g_ItemStore);
  if (written.empty()) __builtin_trap();
  SaveLineReader slotFile = SaveLineReader::FromText(BuildSlotFileText());
  SaveLineReader battleFile = SaveLineReader::FromText(written);
  if (CharacterWhereSuspendFilesDisagree(slotFile, battleFile, g_BattleField.players.size()) != -1) {
    __builtin_trap();
  }
  return 0;
}
