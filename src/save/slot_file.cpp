#include "save/slot_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "assets/music.h"
#include "assets/screen_wipe.h"
#include "battle/field/battle_field.h"
#include "battle/field/occupancy_grid.h"
#include "battle/items/item.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/units/player_character.h"
#include "frame/scene.h"
#include "save/save_file.h"
#include "save/save_lines.h"
#include "save/suspend_file.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"
#include "screens/prep_scene.h"

// ---------------------------------------------------------------------------
// The slot file

namespace {

// The most item records one file can add. The game's own lists stay far
// below it; the bound keeps a damaged count over a huge file from filling
// memory.
constexpr int32_t kMostPartyItems = 10000;

// The index of a party item as an inventory entry: 0 (empty) unless it
// names an item of the list other than the placeholder.
int32_t InventoryEntry(int32_t index, const ItemStore& store) {
  return index >= 1 && index < static_cast<int32_t>(store.partyItems.size()) ? index : 0;
}

// Appends party item i for a record: the table's item, or, for an id the
// table does not know, a default item that keeps the id, so that entry i of
// the list stays the i-th saved item.
Item& AppendPartyItemForRecord(ItemStore& store, int32_t id) {
  if (AddPartyItem(store, id) < 0) {
    auto item = std::make_unique<Item>();
    InitItem(*item);
    item->id = id;
    item->partyIndex = static_cast<int32_t>(store.partyItems.size());
    store.partyItems.push_back(std::move(item));
    store.partyCount = static_cast<int32_t>(store.partyItems.size());
  }
  return *store.partyItems.back();
}

bool StoryScreensLeadOn() {
  const ChapterProgress& p = g_ChapterProgress;
  return p.chapter == 0 && (p.step == CHAPTER_STEP_GREETING || p.step == CHAPTER_STEP_CARD);
}

// A slot file naming a screen the game cannot go on from: the game never
// writes one, and the title is the one place every road starts from.
void LeaveForTheTitle() {
  std::fprintf(stderr, "save: slot %d names scene %d; back to the title\n",
               SystemData.currentSlot, CurrentScene);
  CurrentScene = SCENE_TITLE;
}

}  // namespace

std::string SlotFileName(int32_t slot) { return "save0" + std::to_string(slot) + ".dat"; }

std::string BuildSlotFileText() {
  SaveTextWriter out;
  out.Line({SystemData.slotInUse});
  out.Line({g_ChapterProgress.chapter, g_ChapterProgress.step});
  out.Line({CurrentScene});
  out.Line({g_ChapterProgress.hudNumber});
  for (const CPlayerCharacter* p : g_BattleField.players) {
    out.Line({p->inParty != 0 ? 1 : 0, p->deployed});
    out.Line({p->cellX, p->cellY});
    WriteUnitStatLine(out, *p);
    out.Line({p->acted});
  }
  const ItemStore& store = g_ItemStore;
  out.Line({static_cast<int64_t>(store.partyItems.size())});
  for (const auto& item : store.partyItems) {
    out.Line({item->id, item->spareCount, item->spareValue});
    out.Line({item->owner});
  }
  for (const CPlayerCharacter* p : g_BattleField.players) {
    const int32_t* inv = p->inventory;
    out.Line({inv[0], inv[1], inv[2], inv[3], inv[4]});
  }
  return std::move(out.text());
}

void ReadSlotFile(SaveLineReader& reader) {
  ItemStore& store = g_ItemStore;
  // The item lists come from the file alone; the enemy list gets back its
  // placeholder weapon as at the start of every game.
  ClearItems(store);
  AddEnemyItem(store, 0);

  ScanLineInt(reader.NextLine(), SystemData.slotInUse);
  {
    int32_t* progress[2] = {&g_ChapterProgress.chapter, &g_ChapterProgress.step};
    ScanLineInts(reader.NextLine(), progress, 2);
  }
  ScanLineInt(reader.NextLine(), CurrentScene);
  ScanLineInt(reader.NextLine(), g_ChapterProgress.hudNumber);

  for (CPlayerCharacter* p : g_BattleField.players) {
    // Nothing of an earlier battle may follow a unit into this game: the
    // file holds no fall or trap state, so every character starts free.
    p->dead = 0;
    p->status = kStatusFree;
    p->spareStatus = 0;
    const SaveLineNumbers party = ScanSaveLine(reader.NextLine(), 2);
    TakeFlag(party, 0, p->inParty);
    TakeChoice(party, 1, {0, 1}, p->deployed);
    ReadUnitCellLine(reader.NextLine(), *p);
    ReadUnitStatLine(reader.NextLine(), *p);
    TakeChoice(ScanSaveLine(reader.NextLine(), 1), 0, {kActedReady, kActedDone}, p->acted);
  }

  // The item records: a missing or negative count reads none, and the list
  // ends where the file ends, however large the count.
  int32_t count = 0;
  ScanLineInt(reader.NextLine(), count);
  count = std::min(count, kMostPartyItems);
  for (int32_t i = 0; i < count; ++i) {
    const std::string first = reader.NextLine();
    if (first.empty() && reader.Failed()) break;
    const SaveLineNumbers n = ScanSaveLine(first, 3);
    Item& item = AppendPartyItemForRecord(store, n.Has(0) ? n[0] : 0);
    if (n.Has(1)) item.spareCount = n[1];
    if (n.Has(2)) item.spareValue = n[2];
    TakeChoice(ScanSaveLine(reader.NextLine(), 1), 0,
               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, item.owner);
  }
  // Index 0 is the placeholder every list has; a file without items still
  // gets it.
  if (store.partyItems.empty()) AppendPartyItemForRecord(store, 1);

  for (CPlayerCharacter* p : g_BattleField.players) {
    const SaveLineNumbers n = ScanSaveLine(reader.NextLine(), 5);
    for (int32_t slot = 0; slot < 5; ++slot) {
      if (n.Has(slot)) p->inventory[slot] = n[slot];
      // Entries name items of the list just read; anything else is empty.
      p->inventory[slot] = InventoryEntry(p->inventory[slot], store);
    }
    p->equipped = p->inventory[0];
  }
}

bool WriteSlotFile() {
  return WriteSaveFileAtomically(SaveFilePath(SlotFileName(SystemData.currentSlot)),
                                 BuildSlotFileText());
}

void LoadSlotFile() {
  // The title asks for the load while a confirmed slot waits; it runs once.
  SystemData.slotChosen = 0;
  SaveLineReader reader(SaveFilePath(SlotFileName(SystemData.currentSlot)));
  if (!reader.IsOpen()) {
    StartNewGameInSlot();
    return;
  }
  GameInProgress = 1;
  ReadSlotFile(reader);

  switch (CurrentScene) {
    case SCENE_TRIAL_GREETING:
    case SCENE_CHAPTER_TITLE:
      // The greeting and the chapter card lead on only in chapter 0, before
      // its battle; anywhere else deciding would close the wipe for good.
      if (!StoryScreensLeadOn()) {
        LeaveForTheTitle();
        break;
      }
      if (CurrentScene == SCENE_TRIAL_GREETING) {
        StartScreenWipe(0);
        g_TrialGreetingScene.frame = 0;
        g_TrialGreetingScene.fadingOut = 0;
        SelectBgm(2);
      }
      break;
    case SCENE_PREPARATION:
      ResetPrepScene();
      g_ChapterProgress.hudNumber = 1;
      break;
    case SCENE_BATTLE:
      StartBattle();
      LoadBattleSuspendFile();
      ResetMapCursor();
      break;
    case SCENE_TITLE:
      break;
    default:
      // A scene that runs nothing would leave a blank screen with no way
      // out: such a file goes back to the title. The configuration screen
      // on its own is one of them: it is drawn and left only from the
      // title, and the game never saves it as a scene.
      LeaveForTheTitle();
      break;
  }
}

void StartNewGameInSlot() {
  HealAllPlayers();
  g_ChapterProgress.sceneDone = 0;
  g_ChapterProgress.chapter = 0;
  g_ChapterProgress.step = 0;
  g_TrialGreetingScene.frame = 0;
  g_TrialGreetingScene.fadingOut = 0;
  StartScreenWipe(0);
  SelectBgm(2);
  GameInProgress = 1;
  InitPartyStats();
  SetupStartingItems();
  SystemData.slotInUse = 1;
  const int32_t slot = SystemData.slotCursor;
  if (slot >= 0 && slot < kSaveSlotCount) SystemData.slotUsed[slot] = 1;
}

void ScanSaveSlots() {
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    SaveLineReader reader(SaveFilePath(SlotFileName(k)));
    if (!reader.IsOpen()) {
      SystemData.slotUsed[k] = 0;
      continue;
    }
    ScanLineInt(reader.NextLine(), SystemData.slotUsed[k]);
    ScanLineInt(reader.NextLine(), SystemData.slotChapter[k]);
  }
}
