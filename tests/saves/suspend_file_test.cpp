// The mid-battle file laid over a battle set up again from its stage: traps
// counted and rebuilt, units matched by position, and damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/field/occupancy_grid.h"
#include "saves/save_world.h"

namespace {

class SuspendFile : public SaveWorld {
 protected:
  // Reads a mid-battle file's text over the battle as it stands.
  static void ReadBattleText(const std::string& body) {
    SaveLineReader reader = SaveLineReader::FromText(body);
    ReadBattleSuspendFile(reader, g_BattleField, g_ItemStore);
  }
  // Suspends the battle, sets the stage up again and loads the file.
  void SuspendAndResume(const CMapModel& stage) {
    ASSERT_TRUE(WriteBattleSuspendFile());
    SetUpStage(stage);
    LoadBattleSuspendFile();
  }
  static std::vector<CTrapBaseObject*>& Traps() { return g_BattleField.traps; }
  static std::vector<CEnemyCharacter*>& Enemies() { return g_BattleField.enemies; }
  static CPlayerCharacter* Player(int32_t id) { return g_BattleField.players[id]; }
};

// The stage's traps come back in place with what the battle did to them;
// traps the units laid are built again after them.
TEST_F(SuspendFile, TrapsAreCountedAndLaidTrapsRebuilt) {
  struct Case {
    const char* name;
    int stageTraps;
    bool layOne;
    int32_t expectedCount;
  } cases[] = {
      {"a stage without traps, one laid", 0, true, 1},
      {"two of the stage and a laid third", 2, true, 3},
      {"two of the stage, none laid", 2, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CMapModel stage = SmallStage(c.stageTraps);
    SetUpStage(stage);
    if (c.stageTraps > 0) {
      Traps()[0]->turns = 3;
      Traps()[0]->triggered = 1;
      Traps()[0]->revealed = 1;
    }
    if (c.stageTraps > 1) {
      Traps()[1]->turns = 0;
      Traps()[1]->removed = 1;  // done its work
    }
    if (c.layOne) {
      ASSERT_NE(PlaceTrapAtCell(6, 7, g_BattleField, kTrapKindBearTrap), nullptr);
      Traps().back()->turns = 4;
    }
    ASSERT_TRUE(WriteBattleSuspendFile());
    const std::string text = harness::ReadWholeFile(BattlePath());
    EXPECT_NE(text.find("\r\n" + std::to_string(c.expectedCount) + "\r\n"), std::string::npos);

    SetUpStage(stage);
    LoadBattleSuspendFile();
    ASSERT_EQ(static_cast<int32_t>(Traps().size()), c.expectedCount);
    EXPECT_EQ(g_BattleField.trapCount, c.expectedCount);
    if (c.stageTraps > 0) {
      EXPECT_EQ(Traps()[0]->turns, 3);
    }
    if (c.stageTraps > 1) {
      EXPECT_EQ(Traps()[1]->removed, 1) << "a removed trap stays in the list";
      EXPECT_EQ(Traps()[1]->kind, kTrapKindPitfall);
    }
    if (c.layOne) {
      const CTrapBaseObject& laid = *Traps().back();
      EXPECT_EQ(laid.kind, kTrapKindBearTrap);
      EXPECT_EQ(laid.cellX, 6);
      EXPECT_EQ(laid.cellY, 7);
      EXPECT_EQ(laid.turns, 4);
      EXPECT_EQ(laid.removed, 0);
      EXPECT_EQ(laid.id, c.expectedCount - 1);
    }
    for (const CTrapBaseObject* t : Traps()) {
      EXPECT_EQ(t->triggered, 0);
      EXPECT_EQ(t->revealed, 0);
    }
    EXPECT_EQ(harness::ReadWholeFile(BattlePath()), text);
    ASSERT_TRUE(WriteBattleSuspendFile());
    EXPECT_EQ(harness::ReadWholeFile(BattlePath()), text) << "loaded and saved again: same bytes";
  }
}

// Units come back where and how they were; each one's map pixel position
// follows its cell.
TEST_F(SuspendFile, UnitsComeBackOnTheirCells) {
  const CMapModel stage = SmallStage(1);
  SetUpStage(stage);
  // A fallen enemy, an enemy held by the stage's bear trap, a player that
  // has moved and acted, a fallen player.
  Enemies()[0]->dead = 1;
  Enemies()[0]->hp = 0;
  SetGridPosition(Enemies()[0], 9, 5);
  SetGridPosition(Enemies()[1], 11, 9);
  Enemies()[1]->status = kStatusHeld;
  Enemies()[1]->acted = kActedDone;
  Traps()[0]->turns = 2;
  Traps()[0]->triggered = 1;
  SetGridPosition(Player(0), 8, 6);
  Player(0)->acted = kActedDone;
  Player(0)->exp = 40;
  Player(1)->dead = 1;
  Player(1)->hp = 0;
  Player(6)->move = 7;
  g_BattleField.obstacles[1]->disabled = 1;
  // Pixel positions between cells, as in the middle of a walk.
  for (CEnemyCharacter* e : Enemies()) e->pixelX += 17.0f;
  Player(6)->pixelY -= 30.0f;

  SuspendAndResume(stage);
  EXPECT_EQ(Enemies()[0]->dead, 1);
  EXPECT_EQ(Enemies()[0]->cellX, 9);
  EXPECT_EQ(Enemies()[1]->status, kStatusHeld);
  EXPECT_EQ(Enemies()[1]->acted, kActedDone);
  EXPECT_EQ(Enemies()[1]->cellX, 11);
  EXPECT_EQ(Enemies()[1]->cellY, 9);
  EXPECT_EQ(Traps()[0]->turns, 2);
  EXPECT_EQ(Player(0)->cellX, 8);
  EXPECT_EQ(Player(0)->acted, kActedDone);
  EXPECT_EQ(Player(0)->exp, 40);
  EXPECT_EQ(Player(1)->dead, 1);
  EXPECT_EQ(Player(6)->move, 7);
  EXPECT_EQ(g_BattleField.obstacles[0]->disabled, 0);
  EXPECT_EQ(g_BattleField.obstacles[1]->disabled, 1);
  std::vector<CBaseCharacter*> units(g_BattleField.players.begin(), g_BattleField.players.end());
  units.insert(units.end(), Enemies().begin(), Enemies().end());
  for (const CBaseCharacter* u : units) {
    EXPECT_EQ(u->pixelX, (u->cellX + 3) * 60.0f);
    EXPECT_EQ(u->pixelY, (u->cellY + 3) * 60.0f);
  }
}

// Without a mid-battle file the battle stands as its stage set it up.
TEST_F(SuspendFile, MissingFileLeavesTheStageAsSetUp) {
  const CMapModel stage = SmallStage(2);
  SetUpStage(stage);
  const std::string asSetUp = BuildBattleSuspendText(g_BattleField, g_ItemStore);
  Player(0)->pixelX = 5.0f;
  LoadBattleSuspendFile();
  EXPECT_EQ(BuildBattleSuspendText(g_BattleField, g_ItemStore), asSetUp);
  EXPECT_EQ(Player(0)->pixelX, (Player(0)->cellX + 3) * 60.0f);
}

// What holds after any mid-battle file: cells on the grid, pixels from the
// cells, stats within their ranges, untriggered hidden traps, and grids that
// rebuild without leaving their bounds.
void ExpectPlayableBattle(size_t stageTraps) {
  std::vector<CBaseCharacter*> units(g_BattleField.players.begin(), g_BattleField.players.end());
  units.insert(units.end(), g_BattleField.enemies.begin(), g_BattleField.enemies.end());
  for (const CBaseCharacter* u : units) {
    EXPECT_TRUE(IsGridCell(u->cellX, u->cellY));
    EXPECT_EQ(u->pixelX, (u->cellX + 3) * 60.0f);
    EXPECT_GE(u->maxHp, 1);
    EXPECT_LE(u->hp, u->maxHp);
    EXPECT_LE(u->move, 20);
    EXPECT_TRUE(u->acted == kActedReady || u->acted == kActedDone);
    EXPECT_TRUE(u->status >= kStatusFree && u->status <= kStatusPitfall);
  }
  EXPECT_GE(g_BattleField.traps.size(), stageTraps);
  for (const CTrapBaseObject* t : g_BattleField.traps) {
    EXPECT_TRUE(IsGridCell(t->cellX, t->cellY));
    EXPECT_TRUE(t->kind == kTrapKindBearTrap || t->kind == kTrapKindPitfall);
    EXPECT_EQ(t->triggered, 0);
    EXPECT_EQ(t->revealed, 0);
    EXPECT_GE(t->turns, 0);
  }
  RebuildOccupancyGrids(g_BattleField);
}

// Damaged mid-battle files. The base is a battle on the small stage with
// both stage traps and one laid trap; its lines are: players 1-56, enemies
// 57-71 (five each), enemy items 72-75, walls 76-79, trap count 80, traps
// 81-83, 84-86 and the laid one 87-89.
TEST_F(SuspendFile, DamagedFilesKeepWhatTheyDoNotHold) {
  const CMapModel stage = SmallStage(2);
  SetUpStage(stage);
  ASSERT_NE(PlaceTrapAtCell(6, 7, g_BattleField, kTrapKindBearTrap), nullptr);
  const std::string base = BuildBattleSuspendText(g_BattleField, g_ItemStore);
  ASSERT_EQ(std::count(base.begin(), base.end(), '\n'), 89);
  auto with = [&](const std::vector<std::pair<int, std::string>>& lines) {
    return ReplaceLines(base, lines);
  };
  // The same battle with one enemy more or fewer on its stage.
  CMapModel moreEnemies = stage;
  CObjectChip extra;
  extra.kind = 2;
  extra.x = 16;
  extra.y = 12;
  moreEnemies.objects.insert(moreEnemies.objects.begin(), extra);
  CMapModel fewerEnemies = stage;
  fewerEnemies.objects.erase(fewerEnemies.objects.begin());

  struct Case {
    const char* name;
    std::string body;
    const CMapModel* stage;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the file as written", base, &stage,
       [&] { EXPECT_EQ(BuildBattleSuspendText(g_BattleField, g_ItemStore), base); }},
      {"huge trap count ends with the file", with({{80, "2147483647"}}), &stage,
       [&] { EXPECT_EQ(Traps().size(), 3u); }},
      {"negative trap count reads no trap", with({{80, "-3"}}), &stage,
       [&] {
         EXPECT_EQ(Traps().size(), 2u);
         EXPECT_EQ(Traps()[0]->turns, 5) << "as the stage set it up";
       }},
      {"missing trap count reads no trap", with({{80, ""}}), &stage,
       [&] { EXPECT_EQ(Traps().size(), 2u); }},
      {"unknown kind builds nothing; the next record stays in step",
       with({{80, "4"}, {87, "999 6 7"}}) + CrLf({"141 8 8", "1", "0"}), &stage,
       [&] {
         ASSERT_EQ(Traps().size(), 3u);
         EXPECT_EQ(Traps()[2]->kind, kTrapKindPitfall);
         EXPECT_EQ(Traps()[2]->cellX, 8);
         EXPECT_EQ(Traps()[2]->turns, 1);
       }},
      {"a cell off the grid builds nothing", with({{87, "140 150 7"}}), &stage,
       [&] { EXPECT_EQ(Traps().size(), 2u); }},
      {"a missing first line builds nothing", with({{87, ""}}), &stage,
       [&] { EXPECT_EQ(Traps().size(), 2u); }},
      {"a stage trap's first line is not used", with({{81, "999 150 -4"}}), &stage,
       [&] {
         EXPECT_EQ(Traps()[0]->kind, kTrapKindBearTrap);
         EXPECT_EQ(Traps()[0]->cellX, 11);
       }},
      {"turns are held to 0..99", with({{82, "2147483647"}, {85, "-7"}}), &stage,
       [&] {
         EXPECT_EQ(Traps()[0]->turns, 99);
         EXPECT_EQ(Traps()[1]->turns, 0);
       }},
      {"unit cells off the grid are refused", with({{2, "100 3"}, {58, "-1 -1"}}), &stage,
       [&] {
         EXPECT_EQ(Player(0)->cellX, 3);
         EXPECT_EQ(Enemies()[0]->cellX, 10);
       }},
      {"states outside their values are refused",
       with({{1, "2 3 5"}, {4, "7"}, {57, "9"}, {60, "4"}, {61, "3 -9"}, {77, "2"}}), &stage,
       [&] {
         EXPECT_EQ(Player(0)->inParty, 1);
         EXPECT_EQ(Player(0)->deployed, 1);
         EXPECT_EQ(Player(0)->dead, 0);
         EXPECT_EQ(Player(0)->acted, kActedReady);
         EXPECT_EQ(Enemies()[0]->dead, 0);
         EXPECT_EQ(Enemies()[0]->acted, kActedReady);
         EXPECT_EQ(Enemies()[0]->status, kStatusFree);
         EXPECT_EQ(Enemies()[0]->spareStatus, -9);
         EXPECT_EQ(g_BattleField.obstacles[0]->disabled, 0);
       }},
      {"stats are held to what the battle can use",
       with({{59, "500 -2 0 7 -1 -1 -1 -1 -1 -1 -1 99"}}), &stage,
       [&] {
         const CEnemyCharacter& e = *Enemies()[0];
         EXPECT_EQ(e.level, 99);
         EXPECT_EQ(e.exp, 0);
         EXPECT_EQ(e.maxHp, 1);
         EXPECT_EQ(e.hp, 1);
         EXPECT_EQ(e.STR, 0);
         EXPECT_EQ(e.move, 20);
       }},
      {"any enemy item numbers are kept", with({{73, "-2147483648 7"}}), &stage,
       [&] {
         EXPECT_EQ(g_ItemStore.enemyItems[1]->enemyIndex, INT32_MIN);
         EXPECT_EQ(g_ItemStore.enemyItems[1]->spareCount, 7);
       }},
      {"letters stop a line", with({{59, "3 x 5"}, {80, "three"}}), &stage,
       [&] {
         EXPECT_EQ(Enemies()[0]->level, 3);
         EXPECT_EQ(Traps().size(), 2u);
       }},
      {"a 70-character line fails every later line", with({{58, std::string(70, '7')}}), &stage,
       [&] {
         EXPECT_EQ(Enemies()[0]->cellX, 10);
         EXPECT_EQ(Traps().size(), 2u);
         EXPECT_EQ(Traps()[0]->turns, 5);
       }},
      {"a stage with one enemy more: the sections slide", base, &moreEnemies,
       [&] { EXPECT_EQ(Enemies().size(), 4u); }},
      {"a stage with one enemy fewer: the sections slide", base, &fewerEnemies,
       [&] { EXPECT_EQ(Enemies().size(), 2u); }},
      {"binary noise", Noise(4000), &stage, [&] {}},
      {"noise after the players", base.substr(0, base.find("\r\n0\r\n")) + Noise(2000), &stage,
       [&] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpStage(*c.stage);
    const size_t stageTraps = Traps().size();
    ReadBattleText(c.body);
    ExpectPlayableBattle(stageTraps);
    c.check();
  }
}

// A file cut after any of its lines: every record it still holds is read as
// the whole file gives it, and the battle stays playable.
TEST_F(SuspendFile, FileCutAtEveryLine) {
  const CMapModel stage = SmallStage(2);
  SetUpStage(stage);
  ASSERT_NE(PlaceTrapAtCell(6, 7, g_BattleField, kTrapKindBearTrap), nullptr);
  Enemies()[2]->dead = 1;
  const std::string whole = BuildBattleSuspendText(g_BattleField, g_ItemStore);
  size_t at = 0;
  int lines = 0;
  while (at < whole.size()) {
    SCOPED_TRACE("cut after line " + std::to_string(lines));
    SetUpStage(stage);
    ReadBattleText(whole.substr(0, at));
    ExpectPlayableBattle(2);
    // Before the trap section every line read comes out as it went in.
    if (lines < 80) {
      EXPECT_EQ(BuildBattleSuspendText(g_BattleField, g_ItemStore).substr(0, at),
                whole.substr(0, at));
    }
    at = whole.find("\r\n", at) + 2;
    ++lines;
  }
  EXPECT_EQ(lines, 89);
}

}  // namespace
