// Writing and reading both files of a full battle save: 14 players with full
// inventories (71 party items), 50 armed enemies, 20 walls and 20 traps, 8 of
// them laid during the battle. The files go to a folder under /tmp without
// the sync of the real writer (that wait belongs to the disk, not to us).
// Goal: both files written and read back in 1 ms or less together. The
// reference copies the same bytes through the same files without building
// or parsing them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "assets/save_folder.h"
#include "battle/field/battle_field.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "save/save_file.h"
#include "save/slot_file.h"
#include "save/suspend_file.h"
#include "save/system_data.h"

namespace {

constexpr int32_t kWeapons[4] = {1, 30, 5, 35};
constexpr size_t kStageTraps = 12;
constexpr int kLaidTraps = 8;

CMapModel FullStage() {
  CMapModel map;
  map.width = 60;
  map.height = 60;
  auto add = [&](int32_t kind, int32_t x, int32_t y, int32_t item = 0) {
    CObjectChip chip;
    chip.kind = kind;
    chip.x = x;
    chip.y = y;
    chip.itemId1 = item;
    map.objects.push_back(chip);
  };
  for (int32_t i = 0; i < 50; ++i) add(1 + i % 18, 20 + i % 10, 10 + i / 10, kWeapons[i % 4]);
  for (int32_t i = 0; i < 20; ++i) add(100, 40 + i % 5, 40 + i / 5);
  for (size_t i = 0; i < kStageTraps; ++i) {
    add(i % 2 == 0 ? kTrapKindBearTrap : kTrapKindPitfall, 5 + static_cast<int32_t>(i), 30);
  }
  for (int32_t id = 0; id < 14; ++id) add(200 + id, 2 + id, 5);
  return map;
}

// Sets the battle up and plays it a little: every character in the party
// and deployed with five items, a few fallen enemies, traps laid.
void SetUpFullBattle() {
  static bool once = [] {
    char pattern[] = "/tmp/q_bench_saves_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("XDG_DATA_HOME", pattern, 1);
    CreateSaveFolders();
    CreatePlayerParty();
    return true;
  }();
  (void)once;
  FreeStageUnits(g_BattleField);
  ClearItems(g_ItemStore);
  AddPartyItem(g_ItemStore, 1);
  AddEnemyItem(g_ItemStore, 0);
  g_BattleField.trapCount = 0;
  PlaceStageObjects(FullStage());
  for (CPlayerCharacter* p : g_BattleField.players) {
    p->inParty = 1;
    p->deployed = 1;
    for (int32_t& slot : p->inventory) slot = 0;
    for (int i = 0; i < 5; ++i) p->AddItem(AddPartyItem(g_ItemStore, i % 2 == 0 ? 10 : 100));
  }
  for (size_t i = 0; i < g_BattleField.enemies.size(); i += 7) g_BattleField.enemies[i]->dead = 1;
  for (int i = 0; i < kLaidTraps; ++i) PlaceTrapAtCell(30 + i, 31, g_BattleField, kTrapKindBearTrap);
}

// The bytes of a whole file, and a file written whole, without a sync.
std::string ReadFile(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}
void WriteFileNoSync(const std::string& path, const std::string& bytes) {
  // A new file each time: emptying the old one in place would make the file
  // system write the old blocks out first, which has nothing to do with us.
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) std::abort();
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

// The slot file's reader empties the item lists; battle start gives the
// enemies their weapons again before the mid-battle file is read.
void RestoreStageWeapons() {
  for (int32_t i = 0; i < 50; ++i) AddEnemyItem(g_ItemStore, kWeapons[i % 4]);
}

// Back to the battle as the stage set it up: the laid traps go.
void DropLaidTraps() {
  while (g_BattleField.traps.size() > kStageTraps) {
    delete g_BattleField.traps.back();
    g_BattleField.traps.pop_back();
    --g_BattleField.trapCount;
  }
}

void BM_WriteAndReadBothFiles(benchmark::State& state) {
  SetUpFullBattle();
  const std::string slotPath = SaveFilePath(SlotFileName(SystemData.currentSlot));
  const std::string battlePath = SaveFilePath(BattleSuspendFileName(SystemData.currentSlot));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string slot = BuildSlotFileText();
    const std::string battle = BuildBattleSuspendText(g_BattleField, g_ItemStore);
    WriteFileNoSync(slotPath, slot);
    WriteFileNoSync(battlePath, battle);
    bytes = slot.size() + battle.size();

    SaveLineReader slotReader(slotPath);
    ReadSlotFile(slotReader);
    RestoreStageWeapons();
    DropLaidTraps();
    LoadBattleSuspendFile();
  }
  if (g_BattleField.traps.size() != kStageTraps + kLaidTraps ||
      g_BattleField.enemies[7]->dead != 1) {
    state.SkipWithError("the battle did not come back");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteAndReadBothFiles)->Unit(benchmark::kMicrosecond);

void BM_BuildBothTexts(benchmark::State& state) {
  SetUpFullBattle();
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildSlotFileText());
    benchmark::DoNotOptimize(BuildBattleSuspendText(g_BattleField, g_ItemStore));
  }
}
BENCHMARK(BM_BuildBothTexts)->Unit(benchmark::kMicrosecond);

void BM_ReadBothTexts(benchmark::State& state) {
  SetUpFullBattle();
  const std::string slot = BuildSlotFileText();
  const std::string battle = BuildBattleSuspendText(g_BattleField, g_ItemStore);
  for (auto _ : state) {
    SaveLineReader slotReader = SaveLineReader::FromText(slot);
    ReadSlotFile(slotReader);
    RestoreStageWeapons();
    DropLaidTraps();
    SaveLineReader battleReader = SaveLineReader::FromText(battle);
    ReadBattleSuspendFile(battleReader, g_BattleField, g_ItemStore);
  }
}
BENCHMARK(BM_ReadBothTexts)->Unit(benchmark::kMicrosecond);

// Reference: the same bytes through the same two files, nothing built or
// parsed.
void BM_CopyBothFilesReference(benchmark::State& state) {
  SetUpFullBattle();
  const std::string slotPath = SaveFilePath(SlotFileName(SystemData.currentSlot));
  const std::string battlePath = SaveFilePath(BattleSuspendFileName(SystemData.currentSlot));
  const std::string slot = BuildSlotFileText();
  const std::string battle = BuildBattleSuspendText(g_BattleField, g_ItemStore);
  for (auto _ : state) {
    WriteFileNoSync(slotPath, slot);
    WriteFileNoSync(battlePath, battle);
    benchmark::DoNotOptimize(ReadFile(slotPath));
    benchmark::DoNotOptimize(ReadFile(battlePath));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (slot.size() + battle.size())));
}
BENCHMARK(BM_CopyBothFilesReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
