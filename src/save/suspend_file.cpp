#include "save/suspend_file.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/field/occupancy_grid.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "kit/outside_file.h"
#include "save/save_file.h"
#include "save/save_lines.h"
#include "save/slot_file.h"
#include "save/system_data.h"

void (*SuspendSavesBeforeCommit)() = nullptr;

namespace {

// The most traps a file can lay beyond the stage's own: one per grid cell.
constexpr size_t kMostTraps = 100 * 100;

// Cell line, then the map pixel position that follows the cell, read or not.
void ReadUnitCell(SaveLineReader& reader, CBaseCharacter& unit) {
  ReadUnitCellLine(reader.NextLine(), unit);
  unit.pixelX = CellToMapPixel(unit.cellX);
  unit.pixelY = CellToMapPixel(unit.cellY);
}

}  // namespace

std::string BattleSuspendFileName(int32_t slot) {
  return "save0" + std::to_string(slot) + "chuukan.dat";
}

std::string BuildBattleSuspendText(const BattleField& field, const ItemStore& store) {
  SaveTextWriter out;
  for (const CPlayerCharacter* p : field.players) {
    out.Line({p->inParty != 0 ? 1 : 0, p->deployed, p->dead != 0 ? 1 : 0});
    out.Line({p->cellX, p->cellY});
    WriteUnitStatLine(out, *p);
    out.Line({p->acted});
  }
  for (const CEnemyCharacter* e : field.enemies) {
    out.Line({e->dead != 0 ? 1 : 0});
    out.Line({e->cellX, e->cellY});
    WriteUnitStatLine(out, *e);
    out.Line({e->acted});
    out.Line({e->status, e->spareStatus});
  }
  for (const auto& item : store.enemyItems) out.Line({item->enemyIndex, item->spareCount});
  for (const CObject_HitBlock* o : field.obstacles) {
    out.Line({o->spareValue});
    out.Line({o->disabled != 0 ? 1 : 0});
  }
  out.Line({static_cast<int64_t>(field.traps.size())});
  for (const CTrapBaseObject* t : field.traps) {
    out.Line({t->kind, t->cellX, t->cellY});
    out.Line({t->turns});
    out.Line({t->removed != 0 ? 1 : 0});
  }
  return std::move(out.text());
}

void ReadBattleSuspendFile(SaveLineReader& reader, BattleField& field, ItemStore& store) {
  for (CPlayerCharacter* p : field.players) {
    const SaveLineNumbers flags = ScanSaveLine(reader.NextLine(), 3);
    TakeFlag(flags, 0, p->inParty);
    TakeChoice(flags, 1, {0, 1}, p->deployed);
    TakeFlag(flags, 2, p->dead);
    ReadUnitCell(reader, *p);
    ReadUnitStatLine(reader.NextLine(), *p);
    TakeChoice(ScanSaveLine(reader.NextLine(), 1), 0, {kActedReady, kActedDone}, p->acted);
  }
  for (CEnemyCharacter* e : field.enemies) {
    TakeFlag(ScanSaveLine(reader.NextLine(), 1), 0, e->dead);
    ReadUnitCell(reader, *e);
    ReadUnitStatLine(reader.NextLine(), *e);
    TakeChoice(ScanSaveLine(reader.NextLine(), 1), 0, {kActedReady, kActedDone}, e->acted);
    const SaveLineNumbers status = ScanSaveLine(reader.NextLine(), 2);
    TakeChoice(status, 0, {kStatusFree, kStatusHeld, kStatusPitfall}, e->status);
    if (status.Has(1)) e->spareStatus = status[1];
  }
  // enemyIndex is only ever compared with a unit's weapon index, never used
  // to index a list, so any number may stand there.
  for (const auto& item : store.enemyItems) {
    int32_t* numbers[2] = {&item->enemyIndex, &item->spareCount};
    ScanLineInts(reader.NextLine(), numbers, 2);
  }
  for (CObject_HitBlock* o : field.obstacles) {
    ScanLineInt(reader.NextLine(), o->spareValue);
    TakeFlag(ScanSaveLine(reader.NextLine(), 1), 0, o->disabled);
  }

  // Traps: the stage's own come first, in the same order as in the file;
  // the records after them are traps the units laid, which are built anew.
  // A record that builds no trap (unknown kind, a cell off the grid, a
  // missing line) is still read whole so that the next one stays in step.
  int32_t count = 0;
  ScanLineInt(reader.NextLine(), count);
  const size_t stageTraps = field.traps.size();
  for (int32_t i = 0; i < count; ++i) {
    const std::string first = reader.NextLine();
    if (first.empty() && reader.Failed()) break;
    CTrapBaseObject* trap = nullptr;
    if (static_cast<size_t>(i) < stageTraps) {
      trap = field.traps[i];
    } else if (field.traps.size() < stageTraps + kMostTraps) {
      const SaveLineNumbers n = ScanSaveLine(first, 3);
      if (n.count == 3) trap = PlaceTrapAtCell(n[1], n[2], field, n[0]);
    }
    const SaveLineNumbers turns = ScanSaveLine(reader.NextLine(), 1);
    const SaveLineNumbers removed = ScanSaveLine(reader.NextLine(), 1);
    if (trap == nullptr) continue;
    // Turns count down once a player phase; a bound keeps the count sane.
    if (turns.Has(0)) trap->turns = std::clamp(turns[0], 0, 99);
    TakeFlag(removed, 0, trap->removed);
  }
  // Whatever happened before the suspend, each trap catches again the unit
  // that stands on it.
  for (CTrapBaseObject* trap : field.traps) {
    trap->triggered = 0;
    trap->revealed = 0;
  }
}

bool WriteBattleSuspendFile() {
  return WriteSaveFileAtomically(
      SaveFilePath(BattleSuspendFileName(SystemData.currentSlot)),
      BuildBattleSuspendText(g_BattleField, g_ItemStore));
}

namespace {

// Whether two lines agree on every number both hold among their first most.
bool LinesAgree(const std::string& a, const std::string& b, int32_t most) {
  const SaveLineNumbers x = ScanSaveLine(a, most);
  const SaveLineNumbers y = ScanSaveLine(b, most);
  for (int32_t i = 0; i < std::min(x.count, y.count); ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace

int32_t CharacterWhereSuspendFilesDisagree(SaveLineReader& slotFile, SaveLineReader& battleFile,
                                           size_t playerCount) {
  // The slot file's characters follow its slot flag, chapter, scene and HUD
  // number; the mid-battle file starts with them.
  for (int i = 0; i < 4; ++i) slotFile.NextLine();
  // Numbers compared per line: the party and sortie flags (the mid-battle
  // file adds the fall after them), the cell, the twelve numbers, acted.
  const int32_t compared[4] = {2, 2, 12, 1};
  for (size_t c = 0; c < playerCount; ++c) {
    for (int32_t most : compared) {
      if (!LinesAgree(slotFile.NextLine(), battleFile.NextLine(), most)) {
        return static_cast<int32_t>(c);
      }
    }
  }
  return -1;
}

void LoadBattleSuspendFile() {
  const int32_t slot = SystemData.currentSlot;
  const std::string battlePath = SaveFilePath(BattleSuspendFileName(slot));
  SaveLineReader reader(battlePath);
  if (reader.IsOpen()) {
    // A suspend cut off between its two renames leaves a new mid-battle
    // file beside the old slot file. Laid over the old game it would mix two
    // battles, so such a file is not used: the battle then starts as its
    // stage sets it up, with the slot file's characters, as without one.
    const std::string slotPath = SaveFilePath(SlotFileName(slot));
    SaveLineReader slotFile(slotPath);
    const int32_t apart =
        CharacterWhereSuspendFilesDisagree(slotFile, reader, g_BattleField.players.size());
    if (apart >= 0) {
      std::fprintf(stderr,
                   "save: %s was left by another suspend than %s (character %d differs); "
                   "the battle starts as its stage sets it up\n",
                   battlePath.c_str(), slotPath.c_str(), apart);
      reader = SaveLineReader::FromText("");
    } else {
      reader.Rewind();
    }
  }
  ReadBattleSuspendFile(reader, g_BattleField, g_ItemStore);
}

bool WriteSuspendSaves() {
  const std::string slotPath = SaveFilePath(SlotFileName(SystemData.currentSlot));
  const std::string battlePath = SaveFilePath(BattleSuspendFileName(SystemData.currentSlot));
  if (!WriteSaveTempFile(battlePath, BuildBattleSuspendText(g_BattleField, g_ItemStore))) {
    return false;
  }
  if (!WriteSaveTempFile(slotPath, BuildSlotFileText())) {
    DiscardSaveTempFile(battlePath);
    return false;
  }
  if (SuspendSavesBeforeCommit != nullptr) SuspendSavesBeforeCommit();

  // The slot file goes last: the mid-battle file is read only through a
  // slot file that names the battle. Should the slot file not be replaced
  // after all, the old mid-battle file is put back, so the pair on disk
  // always belongs together.
  std::string previousBattle;
  const bool hadBattle = kit::ReadOutsideFile(battlePath, kSaveFileMaxBytes, &previousBattle,
                                              nullptr) == kit::FileStatus::kOpened;
  if (!CommitSaveTempFile(battlePath)) {
    DiscardSaveTempFile(slotPath);
    return false;
  }
  if (!CommitSaveTempFile(slotPath)) {
    if (hadBattle) {
      WriteSaveFileAtomically(battlePath, previousBattle);
    } else {
      std::remove(battlePath.c_str());
    }
    return false;
  }
  return true;
}
