// The slot file: its bytes after a new game, a new game in an empty slot,
// what each stored scene leads to, the slot scan and damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/screen_wipe.h"
#include "saves/save_world.h"
#include "battle/field/occupancy_grid.h"
#include "screens/prep_scene.h"

namespace {

// Fixtures come from the source tree through Q_SOURCE_DIR, so the result does not depend on the
// directory the tests run from.
std::string Fixture(const std::string& name) {
  return harness::ReadWholeFile(std::string(Q_SOURCE_DIR) + "/tests/fixtures/saves/" + name);
}

// The slot number is written in decimal after a literal zero and is not padded to two digits: slot
// 10 gives save010.dat, not save10.dat, and the mid-battle file adds chuukan before the extension.
TEST(SaveFileNames, SlotNumberFollowsAZero) {
  EXPECT_EQ(SlotFileName(0), "save00.dat");
  EXPECT_EQ(SlotFileName(3), "save03.dat");
  EXPECT_EQ(SlotFileName(10), "save010.dat");
  EXPECT_EQ(SlotFileName(11), "save011.dat");
  EXPECT_EQ(BattleSuspendFileName(3), "save03chuukan.dat");
  EXPECT_EQ(BattleSuspendFileName(10), "save010chuukan.dat");
}

using SlotFile = SaveWorld;

// A new game suspended on the first frame of its battle: both files byte for
// byte, CR LF line breaks.
TEST_F(SlotFile, NewGameSuspendedAtOnceWritesTheKnownFiles) {
  // The fixtures hold the bytes for a new game in slot 0, as the fixture's SetUp makes it, with
  // the stage loaded from the data set. A change to that stage or to the writer's output changes
  // both files.
  SetUpShippedStage();
  ASSERT_TRUE(WriteSuspendSaves());
  const Saved saved = ReadSaved();
  EXPECT_EQ(saved.slot, Fixture("new_game_save00.dat"));
  EXPECT_EQ(saved.battle, Fixture("new_game_save00chuukan.dat"));
}

// A slot without a file starts a new game there and writes nothing.
TEST_F(SlotFile, EmptySlotStartsANewGame) {
  // Every value set below differs from what a new game leaves, so each expectation after the load
  // shows that the load reset it: chapter 3 back to 0, wipe frame 99 back to 0, music 0 to track
  // 2, and fallen, caught players restored.
  InitSystemData();
  SystemData.slotCursor = 4;
  SystemData.currentSlot = 4;
  SystemData.slotChosen = 1;
  GameInProgress = 0;
  CurrentBgm = 0;
  ScreenWipe.frame = 99;
  g_TrialGreetingScene.frame = 50;
  g_TrialGreetingScene.fadingOut = 1;
  g_ChapterProgress.chapter = 3;
  g_ChapterProgress.step = 5;
  g_ChapterProgress.sceneDone = 1;
  for (CPlayerCharacter* p : g_BattleField.players) {
    p->deployed = 1;
    p->dead = 1;
    p->status = kStatusPitfall;
    p->hp = 1;
  }

  // Slot 4 has no file, so the load starts a new game there. It also clears slotChosen, so the
  // next frame does not load again.
  LoadSlotFile();
  EXPECT_EQ(SystemData.slotChosen, 0) << "the load runs once";
  EXPECT_EQ(SystemData.slotInUse, 1);
  EXPECT_EQ(SystemData.slotUsed[4], 1);
  EXPECT_EQ(GameInProgress, 1);
  EXPECT_EQ(g_ChapterProgress.chapter, 0);
  EXPECT_EQ(g_ChapterProgress.step, 0);
  EXPECT_EQ(g_ChapterProgress.sceneDone, 0);
  EXPECT_EQ(g_TrialGreetingScene.frame, 0);
  EXPECT_EQ(g_TrialGreetingScene.fadingOut, 0);
  EXPECT_EQ(ScreenWipe.frame, 0);
  EXPECT_EQ(ScreenWipe.type, 0);
  EXPECT_EQ(CurrentBgm, 2);
  // Only the three starting characters come out deployed. Every character is revived, freed and
  // healed to full HP.
  for (const CPlayerCharacter* p : g_BattleField.players) {
    const bool starting = p->id == PLAYER_GRITS || p->id == PLAYER_RIA || p->id == PLAYER_NINY;
    EXPECT_EQ(p->deployed, starting ? 1 : 0) << p->id;
    EXPECT_EQ(p->dead, 0) << p->id;
    EXPECT_EQ(p->status, kStatusFree) << p->id;
    EXPECT_EQ(p->hp, p->maxHp) << p->id;
  }
  // Index 0 of the new game's item list is the placeholder, so inventory values 1 and 4 name real
  // entries of the five.
  ASSERT_EQ(g_ItemStore.partyItems.size(), 5u);
  EXPECT_EQ(g_BattleField.players[PLAYER_GRITS]->inventory[0], 1);
  EXPECT_EQ(g_BattleField.players[PLAYER_NINY]->inventory[0], 4);
  EXPECT_NE(access(SlotPath(4).c_str(), F_OK), 0) << "the file comes with the first suspend";
}

// The body of a slot file with some of its lines replaced (1-based numbers).
std::string SlotBody(const std::vector<std::pair<int, std::string>>& replaced) {
  // ReplaceLines uses lines.at, so a line number past the fixture's last line throws instead of
  // adding a line.
  return ReplaceLines(Fixture("new_game_save00.dat"), replaced);
}

// What each stored scene leads to after the file is read.
TEST_F(SlotFile, StoredSceneDecidesWhatFollows) {
  struct Case {
    const char* name;
    const char* chapterLine;
    int32_t scene;
    int32_t sceneAfter;
    bool greetingStarted;  // wipe, greeting state and track 2
    bool prepReset;
    int32_t hudAfter;
  } cases[] = {
      {"greeting in chapter 0 starts its wipe and music", "0 0", 4, 4, true, false, 3},
      {"greeting at the card's step starts its wipe and music", "0 1", 4, 4, true, false, 3},
      {"preparation goes back to its menu with HUD number 1", "0 3", 3, 3, false, true, 1},
      {"chapter card", "0 1", 5, 5, false, false, 3},
      // The story screens lead nowhere outside chapter 0's first two steps.
      {"greeting in another chapter: back to the title", "1 0", 4, 0, false, false, 3},
      {"greeting after the card: back to the title", "0 5", 4, 0, false, false, 3},
      {"chapter card in another chapter: back to the title", "2 1", 5, 0, false, false, 3},
      {"chapter card after its step: back to the title", "0 5", 5, 0, false, false, 3},
      {"configuration screen on its own shows nothing: back to the title", "0 0", 1, 0, false,
       false, 3},
      {"title", "0 0", 0, 0, false, false, 3},
      {"scene 2 runs nothing: back to the title", "0 0", 2, 0, false, false, 3},
      {"scene 6 runs nothing: back to the title", "0 0", 6, 0, false, false, 3},
      {"unknown scene: back to the title", "0 0", 99, 0, false, false, 3},
      {"negative scene: back to the title", "0 0", -1, 0, false, false, 3},
  };
  // Each case writes its file and then puts every watched value at a mark that no reset gives,
  // such as wipe frame 99, track 4 and greeting frame 50. A value left at its mark shows that the
  // branch did not run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::WriteWholeFile(SlotPath(), SlotBody({{2, c.chapterLine},
                                                  {3, std::to_string(c.scene)},
                                                  {4, "3"}}));
    SystemData.slotChosen = 1;
    GameInProgress = 0;
    CurrentBgm = 4;
    ScreenWipe.frame = 99;
    ScreenWipe.type = 7;
    g_TrialGreetingScene.frame = 50;
    g_TrialGreetingScene.fadingOut = 1;
    g_PrepScene.mode = PREP_ITEMS;
    g_PrepScene.menuCursor = 5;

    LoadSlotFile();
    EXPECT_EQ(SystemData.slotChosen, 0);
    EXPECT_EQ(GameInProgress, 1);
    // The greeting and the chapter card keep their scene only in chapter 0 at steps 0 or 1; the
    // card at step 1 stays 5. Any other stored scene, including 1, 2, 6, 99 and -1, falls back to
    // the title, 0.
    EXPECT_EQ(CurrentScene, c.sceneAfter);
    EXPECT_EQ(g_ChapterProgress.hudNumber, c.hudAfter);
    EXPECT_EQ(ScreenWipe.frame, c.greetingStarted ? 0 : 99);
    EXPECT_EQ(ScreenWipe.type, c.greetingStarted ? 0 : 7);
    EXPECT_EQ(CurrentBgm, c.greetingStarted ? 2 : 4);
    EXPECT_EQ(g_TrialGreetingScene.frame, c.greetingStarted ? 0 : 50);
    EXPECT_EQ(g_TrialGreetingScene.fadingOut, c.greetingStarted ? 0 : 1);
    EXPECT_EQ(g_PrepScene.mode, c.prepReset ? PREP_MENU : PREP_ITEMS);
    EXPECT_EQ(g_PrepScene.menuCursor, c.prepReset ? 0 : 5);
  }
}

// The scan reads line 1 and the chapter of every slot; a slot without a
// file is unused and keeps the chapter shown before.
TEST_F(SlotFile, ScanReadsAllTwelveSlots) {
  // Filling every slot with 7 and 9 first shows which slots the scan wrote and which it left
  // alone.
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    SystemData.slotUsed[k] = 7;
    SystemData.slotChapter[k] = 9;
  }
  harness::WriteWholeFile(SaveFilePath("save00.dat"), CrLf({"1", "0 5"}));
  harness::WriteWholeFile(SaveFilePath("save03.dat"), CrLf({"1", "2 7"}));
  // LF-only breaks are read as well: slot 10 comes out used, chapter 4.
  harness::WriteWholeFile(SaveFilePath("save010.dat"), "1\n4 1\n");
  harness::WriteWholeFile(SaveFilePath("save011.dat"), CrLf({"0", "3"}));
  // An empty file and a file of letters leave both values at 7 and 9. A missing file sets used to
  // 0 but keeps the chapter, 9.
  harness::WriteWholeFile(SaveFilePath("save05.dat"), "");
  harness::WriteWholeFile(SaveFilePath("save06.dat"), CrLf({"x", "y"}));
  // Slot 1's file under the name a format without the zero would give.
  harness::WriteWholeFile(SaveFilePath("save1.dat"), CrLf({"1", "4"}));
  ScanSaveSlots();
  // Slot 1 reads as missing because the scan looks for save01.dat, not save1.dat, so slot 1 gets 0
  // and 9 like the other empty slots.
  const int32_t used[12] = {1, 0, 0, 1, 0, 7, 7, 0, 0, 0, 1, 0};
  const int32_t chapter[12] = {0, 9, 9, 2, 9, 9, 9, 9, 9, 9, 4, 3};
  for (int32_t k = 0; k < kSaveSlotCount; ++k) {
    EXPECT_EQ(SystemData.slotUsed[k], used[k]) << "slot " << k;
    EXPECT_EQ(SystemData.slotChapter[k], chapter[k]) << "slot " << k;
  }

  // A slot written during the run shows at the next scan.
  SystemData.currentSlot = 7;
  // The suspend writes the current slot, 7. The rescan must see the new file, which shows the scan
  // reads the disk rather than a list cached at the first scan.
  g_ChapterProgress.chapter = 0;
  ASSERT_TRUE(WriteSuspendSaves());
  ScanSaveSlots();
  EXPECT_EQ(SystemData.slotUsed[7], 1);
  EXPECT_EQ(SystemData.slotChapter[7], 0);
}

// The state of some other game, in place before a file is read over it.
void MarkEveryPlayer() {
  // The marks cannot come from a new game (cellX 40 plus the id, so each player differs, level 42,
  // 66 of 77 HP, fallen and caught). Any field a file does not hold therefore stays visibly at its
  // mark.
  for (CPlayerCharacter* p : g_BattleField.players) {
    p->inParty = 1;
    p->deployed = 1;
    p->cellX = 40 + p->id;
    p->cellY = 41;
    p->level = 42;
    p->maxHp = 77;
    p->hp = 66;
    p->move = 9;
    p->acted = kActedDone;
    p->dead = 1;
    p->status = kStatusPitfall;
    p->spareStatus = 3;
    for (int32_t& slot : p->inventory) slot = 3;
  }
  SystemData.slotInUse = 5;
  g_ChapterProgress.chapter = 6;
  g_ChapterProgress.step = 6;
  g_ChapterProgress.hudNumber = 6;
  CurrentScene = 6;
}

// The text is parsed from memory, so the damaged cases need no file on disk.
void ReadSlotText(const std::string& body) {
  SaveLineReader reader = SaveLineReader::FromText(body);
  ReadSlotFile(reader);
}

// What holds after any file: a placeholder at index 0, inventories naming
// items of the list, cells on the grid, stats within their ranges, and no
// player left fallen or caught by an earlier battle.
void ExpectPlayableGame() {
  // These checks hold for every damaged case, including noise, while each case's own lambda checks
  // which fields were taken and which were kept.
  const ItemStore& store = g_ItemStore;
  ASSERT_GE(store.partyItems.size(), 1u);
  EXPECT_EQ(store.partyCount, static_cast<int32_t>(store.partyItems.size()));
  ASSERT_EQ(store.enemyItems.size(), 1u) << "the enemy placeholder weapon";
  for (size_t i = 0; i < store.partyItems.size(); ++i) {
    EXPECT_EQ(store.partyItems[i]->partyIndex, static_cast<int32_t>(i));
  }
  for (const CPlayerCharacter* p : g_BattleField.players) {
    for (int32_t slot : p->inventory) {
      // Inventory value 0 means an empty slot. A value must otherwise be at least 1 and below
      // partyCount, since index 0 is the placeholder.
      EXPECT_TRUE(slot == 0 || (slot >= 1 && slot < store.partyCount)) << p->id << ": " << slot;
    }
    EXPECT_EQ(p->equipped, p->inventory[0]);
    EXPECT_TRUE(IsGridCell(p->cellX, p->cellY));
    EXPECT_GE(p->maxHp, 1);
    EXPECT_LE(p->hp, p->maxHp);
    EXPECT_GE(p->move, 0);
    EXPECT_LE(p->move, 20);
    EXPECT_EQ(p->dead, 0);
    EXPECT_EQ(p->status, kStatusFree);
  }
}

// Damaged slot files: each is read without a crash, takes what it holds
// and keeps every field it does not.
TEST_F(SlotFile, DamagedFilesKeepWhatTheyDoNotHold) {
  // The lambdas capture players and the strings by reference and run inside the loop below, while
  // these locals are still alive.
  CPlayerCharacter* const* players = g_BattleField.players.data();
  const std::string seventy(70, '1');
  const std::string noise = Noise(3000);
  struct Case {
    const char* name;
    std::string body;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"empty file", "",
       [&] {
         // Nothing is read, so every mark survives and the list holds only the placeholder, id 1.
         EXPECT_EQ(SystemData.slotInUse, 5);
         EXPECT_EQ(g_ChapterProgress.chapter, 6);
         EXPECT_EQ(players[0]->level, 42);
         EXPECT_EQ(players[0]->cellX, 40);
         EXPECT_EQ(g_ItemStore.partyItems.size(), 1u);
         EXPECT_EQ(g_ItemStore.partyItems[0]->id, 1);
       }},
      {"letters stop a line", SlotBody({{1, "x"}, {2, "3 y"}, {7, "5 6 7 b 9"}}),
       [&] {
         EXPECT_EQ(SystemData.slotInUse, 5);
         EXPECT_EQ(g_ChapterProgress.chapter, 3);
         EXPECT_EQ(g_ChapterProgress.step, 6);
         EXPECT_EQ(players[0]->level, 5);
         EXPECT_EQ(players[0]->maxHp, 7);
         EXPECT_EQ(players[0]->hp, 7) << "HP held to the new maximum";
       }},
      {"numbers beyond 32 bits are not numbers", SlotBody({{1, "99999999999"}, {6, "3 4294967302"}}),
       [&] {
         // 4294967302 is 2^32 + 6. Cut to 32 bits it would wrap to 6, but the whole pair is
         // refused, so cellX keeps its mark of 40.
         EXPECT_EQ(SystemData.slotInUse, 5);
         EXPECT_EQ(players[0]->cellX, 40) << "a pair is taken whole or not at all";
       }},
      {"stats are held to what the battle can use",
       SlotBody({{7, "0 500 0 -4 -1 2000 3 3 3 3 3 500"}, {11, "120 -5 1000 999 1 1 1 1 1 1 1 21"}}),
       [&] {
         EXPECT_EQ(players[0]->level, 1);
         EXPECT_EQ(players[0]->exp, 99);
         EXPECT_EQ(players[0]->maxHp, 1);
         EXPECT_EQ(players[0]->hp, 0);
         EXPECT_EQ(players[0]->STR, 0);
         EXPECT_EQ(players[0]->MAG, 999);
         EXPECT_EQ(players[0]->move, 20);
         EXPECT_EQ(players[1]->level, 99);
         EXPECT_EQ(players[1]->exp, 0);
         EXPECT_EQ(players[1]->maxHp, 999);
         EXPECT_EQ(players[1]->hp, 999);
         EXPECT_EQ(players[1]->move, 20);
       }},
      {"cells off the grid are refused", SlotBody({{6, "150 6"}, {10, "-1 5"}, {14, "99 0"}}),
       [&] {
         EXPECT_EQ(players[0]->cellX, 40);
         EXPECT_EQ(players[0]->cellY, 41);
         EXPECT_EQ(players[1]->cellX, 41);
         EXPECT_EQ(players[2]->cellX, 99);
         EXPECT_EQ(players[2]->cellY, 0);
       }},
      {"flags and states outside their values are refused",
       SlotBody({{5, "2 7"}, {8, "3"}, {9, "0 1"}, {12, "8"}}),
       [&] {
         EXPECT_EQ(players[0]->inParty, 1);
         EXPECT_EQ(players[0]->deployed, 1);
         EXPECT_EQ(players[0]->acted, kActedDone);
         EXPECT_EQ(players[1]->inParty, 0);
         EXPECT_EQ(players[1]->acted, kActedDone);
       }},
      {"negative item count reads no records", SlotBody({{61, "-5"}}),
       [&] {
         // The list always keeps its placeholder, whether the count is 0 or negative.
         ASSERT_EQ(g_ItemStore.partyItems.size(), 1u) << "only the placeholder";
         EXPECT_EQ(players[0]->inventory[0], 0);
       }},
      {"item count 0 still gets the placeholder",
       [] {
         std::string b = SlotBody({{61, "0"}});
         return b;
       }(),
       [&] {
         ASSERT_EQ(g_ItemStore.partyItems.size(), 1u);
         EXPECT_EQ(g_ItemStore.partyItems[0]->id, 1);
         EXPECT_EQ(g_ItemStore.partyItems[0]->owner, 0);
       }},
      {"huge item count ends with the file", SlotBody({{61, "2147483647"}}),
       [&] {
         // Every line after the count became an item record.
         EXPECT_EQ(g_ItemStore.partyItems.size(), 12u);
         EXPECT_EQ(players[0]->inventory[0], 3) << "no inventory line left: kept, as it names "
                                                   "an item of the list";
       }},
      {"unknown item id keeps its place in the list", SlotBody({{66, "999 5 0"}}),
       [&] {
         ASSERT_EQ(g_ItemStore.partyItems.size(), 5u);
         const Item& unknown = *g_ItemStore.partyItems[2];
         EXPECT_EQ(unknown.id, 999);
         EXPECT_EQ(unknown.spareCount, 5);
         EXPECT_EQ(unknown.owner, 1);
         EXPECT_EQ(g_ItemStore.partyItems[3]->id, 5) << "later items keep their indices";
         EXPECT_EQ(players[0]->inventory[1], 2);
         EXPECT_EQ(players[1]->inventory[0], 3);
       }},
      {"empty item line gives a default item", SlotBody({{64, ""}}),
       [&] {
         ASSERT_EQ(g_ItemStore.partyItems.size(), 5u);
         EXPECT_EQ(g_ItemStore.partyItems[1]->id, 0);
         EXPECT_EQ(g_ItemStore.partyItems[2]->id, 100);
       }},
      {"owners outside the roster are refused", SlotBody({{65, "15"}, {67, "-1"}}),
       [&] {
         EXPECT_EQ(g_ItemStore.partyItems[1]->owner, 0);
         EXPECT_EQ(g_ItemStore.partyItems[2]->owner, 0);
       }},
      {"inventory indices outside the list read as empty", SlotBody({{72, "1 2 77 -3 5"}}),
       [&] {
         // The list holds five items, so 77, -3 and 5 (equal to the count) all read as empty.
         const int32_t* inv = players[0]->inventory;
         EXPECT_EQ(inv[0], 1);
         EXPECT_EQ(inv[1], 2);
         EXPECT_EQ(inv[2], 0);
         EXPECT_EQ(inv[3], 0);
         EXPECT_EQ(inv[4], 0);
       }},
      {"a 70-character line fails every later line", SlotBody({{7, seventy}}),
       [&] {
         // The 70-character line stops the reading, so nothing after it is taken, not even the
         // acted line or the items.
         EXPECT_EQ(players[0]->level, 42) << "a number too large for 32 bits";
         EXPECT_EQ(players[0]->acted, kActedDone);
         EXPECT_EQ(players[1]->cellX, 41);
         EXPECT_EQ(g_ItemStore.partyItems.size(), 1u);
       }},
      {"a 70-character item line is the last record read",
       SlotBody({{66, "100 5 0" + std::string(63, ' ')}}),
       [&] {
         // Item 2 gets its id, but its owner line is no longer read, so the owner stays 0 and the
         // list ends at three entries.
         ASSERT_EQ(g_ItemStore.partyItems.size(), 3u);
         EXPECT_EQ(g_ItemStore.partyItems[2]->id, 100);
         EXPECT_EQ(g_ItemStore.partyItems[2]->owner, 0);
       }},
      {"binary noise", noise, [&] {}},
      {"noise after a good header", SlotBody({}).substr(0, 40) + noise, [&] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the marks, because the previous case's read changed the game.
    MarkEveryPlayer();
    ReadSlotText(c.body);
    ExpectPlayableGame();
    c.check();
  }
}

// A file cut after any of its lines reads every line it still has exactly
// as the whole file does.
TEST_F(SlotFile, FileCutAtEveryLine) {
  const std::string whole = SlotBody({});
  size_t at = 0;
  int lines = 0;
  while (at < whole.size()) {
    SCOPED_TRACE("cut after line " + std::to_string(lines));
    MarkEveryPlayer();
    ReadSlotText(whole.substr(0, at));
    ExpectPlayableGame();
    // Up to the item section the lines read come out as they went in.
    if (lines <= 60) {
      EXPECT_EQ(BuildSlotFileText().substr(0, at), whole.substr(0, at));
    }
    // at moves from one CR LF boundary to the next, so each cut keeps whole lines.
    at = whole.find("\r\n", at) + 2;
    ++lines;
  }
  // The 85 lines are 4 header lines, 14 characters of 4 lines, the count, 5 items of 2 lines and
  // 14 inventory lines.
  EXPECT_EQ(lines, 85);
}

}  // namespace
