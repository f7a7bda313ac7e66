// The battle save as the suspend entry writes it: both files of the shipped
// stage's battle saved, loaded and saved again at several points of a
// battle, and a write that is cut short or cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "battle/field/occupancy_grid.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "saves/save_world.h"

namespace {

class BattleSave : public SaveWorld {
 protected:
  void SetUp() override {
    SaveWorld::SetUp();
    SetUpShippedStage();
  }

  static CPlayerCharacter* Player(int32_t id) { return g_BattleField.players[id]; }
  static CEnemyCharacter* Enemy(size_t i) { return g_BattleField.enemies.at(i); }

  // Another game in memory, as after a restart of the program or a game
  // played on in between.
  static void ForgetTheGame() {
    FreeStageUnits(g_BattleField);
    ClearItems(g_ItemStore);
    for (CPlayerCharacter* p : g_BattleField.players) {
      p->level = 30;
      p->hp = 1;
      p->deployed = 0;
      p->dead = 1;
      p->status = kStatusPitfall;
      SetGridPosition(p, 50, 50);
      for (int32_t& slot : p->inventory) slot = 0;
    }
    g_ChapterProgress.chapter = 2;
    g_ChapterProgress.step = 1;
    CurrentScene = SCENE_TITLE;
  }

  // Loads the slot the way the title does once a slot is confirmed: the
  // slot file names the battle map, so the battle starts again from its
  // stage and the mid-battle file is laid over it.
  static void LoadTheBattle() {
    SystemData.slotChosen = 1;
    LoadSlotFile();
    ASSERT_EQ(CurrentScene, SCENE_BATTLE);
    ASSERT_FALSE(g_BattleField.enemies.empty()) << "the stage was set up again";
  }

  // Saves, loads into another game and saves again: the same bytes.
  void ExpectSaveLoadSaveKeepsTheBytes() {
    ASSERT_TRUE(WriteSuspendSaves());
    const Saved first = ReadSaved();
    ForgetTheGame();
    LoadTheBattle();
    ASSERT_TRUE(WriteSuspendSaves());
    const Saved second = ReadSaved();
    EXPECT_EQ(second.slot, first.slot);
    EXPECT_EQ(second.battle, first.battle);
  }
};

// Save, load and save again at several points of one battle.
TEST_F(BattleSave, RoundTripsThroughABattle) {
  {
    SCOPED_TRACE("at once");
    ExpectSaveLoadSaveKeepsTheBytes();
  }
  {
    SCOPED_TRACE("after a move");
    SetGridPosition(Player(PLAYER_GRITS), 6, 6);
    Player(PLAYER_GRITS)->acted = kActedDone;
    ExpectSaveLoadSaveKeepsTheBytes();
    EXPECT_EQ(Player(PLAYER_GRITS)->cellX, 6);
    EXPECT_EQ(Player(PLAYER_GRITS)->acted, kActedDone);
    // The battle resumes at the start of a player phase, with its music, and
    // the cursor on the first character where the file put it.
    EXPECT_EQ(g_BattleScene.phase, PHASE_PLAYER_START);
    EXPECT_EQ(CurrentBgm, 4);
    EXPECT_EQ(g_MapCursor.cursorX, 6);
    EXPECT_EQ(g_MapCursor.cursorY, 6);
    EXPECT_EQ(SystemData.slotChosen, 0);
  }
  {
    SCOPED_TRACE("after a kill that brought a level");
    Enemy(0)->hp = 0;
    Enemy(0)->dead = 1;
    CPlayerCharacter* ria = Player(PLAYER_RIA);
    ria->level += 1;
    ria->exp = 12;
    ria->STR += 1;
    ria->maxHp += 1;
    ria->hp -= 3;
    ria->acted = kActedDone;
    ExpectSaveLoadSaveKeepsTheBytes();
    EXPECT_EQ(Enemy(0)->dead, 1);
    EXPECT_EQ(Player(PLAYER_RIA)->exp, 12);
  }
  {
    SCOPED_TRACE("a laid bear trap holding an enemy");
    const size_t stageTraps = g_BattleField.traps.size();
    CTrapBaseObject* laid = PlaceTrapAtCell(8, 5, g_BattleField, kTrapKindBearTrap);
    ASSERT_NE(laid, nullptr);
    SetGridPosition(Enemy(1), 8, 5);
    RebuildOccupancyGrids(g_BattleField);
    laid->Update();
    ASSERT_EQ(Enemy(1)->status, kStatusHeld);
    ExpectSaveLoadSaveKeepsTheBytes();
    ASSERT_EQ(g_BattleField.traps.size(), stageTraps + 1) << "the stage's traps and the laid one";
    CTrapBaseObject* back = g_BattleField.traps.back();
    EXPECT_EQ(back->cellX, 8);
    EXPECT_EQ(Enemy(1)->status, kStatusHeld);
    // The trap comes back untriggered and catches its enemy again.
    EXPECT_EQ(back->triggered, 0);
    RebuildOccupancyGrids(g_BattleField);
    back->Update();
    EXPECT_EQ(back->triggered, 1);
  }
  {
    SCOPED_TRACE("a player caught in the stage's pitfall");
    auto findPitfall = [] {
      CTrapBaseObject* found = nullptr;
      for (CTrapBaseObject* t : g_BattleField.traps) {
        if (t->kind == kTrapKindPitfall) found = t;
      }
      return found;
    };
    CTrapBaseObject* pit = findPitfall();
    ASSERT_NE(pit, nullptr);
    SetGridPosition(Player(PLAYER_NINY), pit->cellX, pit->cellY);
    RebuildOccupancyGrids(g_BattleField);
    pit->Update();
    ASSERT_EQ(Player(PLAYER_NINY)->status, kStatusPitfall);
    ExpectSaveLoadSaveKeepsTheBytes();
    // The file holds no player status: the hidden pitfall catches again.
    EXPECT_EQ(Player(PLAYER_NINY)->status, kStatusFree);
    pit = findPitfall();  // the battle was set up anew
    ASSERT_NE(pit, nullptr);
    RebuildOccupancyGrids(g_BattleField);
    pit->Update();
    EXPECT_EQ(Player(PLAYER_NINY)->status, kStatusPitfall);
  }
}

// Without its mid-battle file a slot naming the battle starts the battle as
// the stage sets it up, the characters keeping the slot file's levels.
TEST_F(BattleSave, MissingBattleFileStartsTheStageWithTheSlotsCharacters) {
  SetGridPosition(Player(PLAYER_GRITS), 6, 6);
  Player(PLAYER_GRITS)->level = 7;
  Enemy(0)->dead = 1;
  ASSERT_TRUE(WriteSuspendSaves());
  ASSERT_EQ(std::remove(BattlePath().c_str()), 0);
  ForgetTheGame();
  LoadTheBattle();
  EXPECT_EQ(Player(PLAYER_GRITS)->level, 7);
  EXPECT_EQ(Player(PLAYER_GRITS)->cellX, 3) << "the stage's start cell";
  EXPECT_EQ(Player(PLAYER_GRITS)->pixelX, (3 + 3) * 60.0f);
  EXPECT_EQ(Enemy(0)->dead, 0);
}

// A suspend cut off between its two renames leaves the new mid-battle file
// beside the old slot file. Their characters then disagree, and the stray
// mid-battle file is not laid over the old game: the battle starts as its
// stage sets it up, with the old slot file's characters. Files whose
// characters agree, or that lack lines, are read as before.
TEST_F(BattleSave, BattleFileLeftBesideAnOlderSlotFileIsNotUsed) {
  struct Row {
    const char* name;
    std::function<void()> beforeSecondSuspend;
    bool oldSlotFileBack;     // the state a cut between the renames leaves
    int battleLinesKept;      // 0: the whole mid-battle file
    bool used;
    int32_t gritsCellX;
    uint8_t enemyDead;
  } rows[] = {
      {"a character moved", [] { SetGridPosition(Player(PLAYER_GRITS), 6, 6); }, true, 0, false,
       3, 0},
      {"a character gained a level", [] { Player(PLAYER_RIA)->level += 1; }, true, 0, false, 3,
       0},
      {"a character acted", [] { Player(PLAYER_NINY)->acted = kActedDone; }, true, 0, false, 3,
       0},
      // The slot file of this suspend would read the same as the old one.
      {"only an enemy fell", [] { Enemy(0)->dead = 1; }, true, 0, true, 3, 1},
      {"the pair, the mid-battle file ending within the first character",
       [] { SetGridPosition(Player(PLAYER_GRITS), 6, 6); }, false, 2, true, 6, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove(SlotPath().c_str());
    std::remove(BattlePath().c_str());
    NewGameInBattle(0);
    SetUpShippedStage();
    const int32_t level = Player(PLAYER_RIA)->level;
    ASSERT_TRUE(WriteSuspendSaves());
    const std::string oldSlot = harness::ReadWholeFile(SlotPath());
    row.beforeSecondSuspend();
    ASSERT_TRUE(WriteSuspendSaves());
    if (row.oldSlotFileBack) harness::WriteWholeFile(SlotPath(), oldSlot);
    if (row.battleLinesKept > 0) {
      std::string battle = harness::ReadWholeFile(BattlePath());
      size_t end = 0;
      for (int i = 0; i < row.battleLinesKept; ++i) end = battle.find("\r\n", end) + 2;
      harness::WriteWholeFile(BattlePath(), battle.substr(0, end));
    }
    const std::string battleOnDisk = harness::ReadWholeFile(BattlePath());

    ForgetTheGame();
    testing::internal::CaptureStderr();
    LoadTheBattle();
    const std::string said = testing::internal::GetCapturedStderr();
    if (row.used) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("save00chuukan.dat"), std::string::npos) << said;
      EXPECT_EQ(Player(PLAYER_RIA)->level, level) << "the slot file's characters";
      EXPECT_EQ(Player(PLAYER_NINY)->acted, kActedReady);
    }
    EXPECT_EQ(Player(PLAYER_GRITS)->cellX, row.gritsCellX);
    EXPECT_EQ(Player(PLAYER_GRITS)->pixelX, (row.gritsCellX + 3) * 60.0f);
    EXPECT_EQ(Enemy(0)->dead, row.enemyDead);
    EXPECT_EQ(harness::ReadWholeFile(BattlePath()), battleOnDisk) << "the file is left alone";
  }
}

// The slot file keeps an item the table does not know in its place, and
// saving again and again never changes the item count.
TEST_F(BattleSave, ItemListSurvivesRepeatedLoads) {
  g_ItemStore.partyItems[2]->id = 999;  // as read from a hand-edited file
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ExpectSaveLoadSaveKeepsTheBytes();
    ASSERT_EQ(g_ItemStore.partyItems.size(), 5u);
    EXPECT_EQ(g_ItemStore.partyItems[2]->id, 999);
    EXPECT_EQ(g_ItemStore.partyItems[3]->id, 5);
    EXPECT_EQ(Player(PLAYER_RIA)->inventory[0], 3);
  }
}

// The suspend is cut off after both new files are complete and before
// either replaces the old pair: the old pair stays whole and loads as it
// was, and the next suspend goes through.
TEST_F(BattleSave, WriterKilledBeforeTheRenamesKeepsTheOldPair) {
  ASSERT_TRUE(WriteSuspendSaves());
  const Saved before = ReadSaved();
  SetGridPosition(Player(PLAYER_GRITS), 9, 9);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SuspendSavesBeforeCommit = [] { raise(SIGKILL); };
    WriteSuspendSaves();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadSaved(), before);

  ForgetTheGame();
  LoadTheBattle();
  EXPECT_EQ(Player(PLAYER_GRITS)->cellX, 3) << "the start cell of the old save";

  SetGridPosition(Player(PLAYER_GRITS), 9, 9);
  ASSERT_TRUE(WriteSuspendSaves());
  EXPECT_NE(ReadSaved().battle, before.battle);
}

// A save folder the game may not write: the suspend says it failed, names
// the file, and the old pair stays whole.
TEST_F(BattleSave, ReadOnlyFolderKeepsTheOldPairAndSaysSo) {
  ASSERT_TRUE(WriteSuspendSaves());
  const Saved before = ReadSaved();
  SetGridPosition(Player(PLAYER_GRITS), 9, 9);
  const std::string folder = SaveFolderPath();
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string errors = root_ + "-stderr";
  // Permissions do not bind the superuser: the writer runs as nobody then.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!std::freopen(errors.c_str(), "w", stderr)) _exit(3);
    if (geteuid() == 0 && setuid(65534) != 0) _exit(4);
    const bool written = WriteSuspendSaves();
    std::fflush(stderr);
    _exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reports failure";
  EXPECT_NE(harness::ReadWholeFile(errors).find("save00"), std::string::npos)
      << harness::ReadWholeFile(errors);
  std::remove(errors.c_str());
  EXPECT_EQ(ReadSaved(), before);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// The slot file cannot replace its old file after the mid-battle file was
// replaced: the old mid-battle file is put back, so the pair on disk still
// belongs together; without an old one the new one goes again.
TEST_F(BattleSave, FailedSlotRenamePutsTheOldBattleFileBack) {
  for (const bool hadOld : {true, false}) {
    SCOPED_TRACE(hadOld ? "old pair on disk" : "first suspend");
    std::remove(SlotPath().c_str());
    std::remove(BattlePath().c_str());
    if (hadOld) harness::WriteWholeFile(BattlePath(), "old\r\n");
    ASSERT_EQ(mkdir(SlotPath().c_str(), 0755), 0);  // the slot file cannot be replaced
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSuspendSaves());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("save00.dat"), std::string::npos);
    if (hadOld) {
      EXPECT_EQ(harness::ReadWholeFile(BattlePath()), "old\r\n");
    } else {
      EXPECT_NE(access(BattlePath().c_str(), F_OK), 0);
    }
    EXPECT_NE(access(SaveTempPath(SlotPath()).c_str(), F_OK), 0);
    EXPECT_NE(access(SaveTempPath(BattlePath()).c_str(), F_OK), 0);
    ASSERT_EQ(rmdir(SlotPath().c_str()), 0);
  }
}

}  // namespace
