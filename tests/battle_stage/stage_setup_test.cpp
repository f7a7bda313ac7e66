// Stage set-up: which map is used, the map bounds, and what the object
// records place, in which order and with which ids.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/field/obstacle.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle_stage/battle_world.h"
#include "battle_stage/stage_bytes.h"
#include "files/pack_file_system.h"
#include "screens/chapter_flow.h"

namespace {

// Each test starts from the world that BattleWorld sets up; the bounds of 40 by 40 that later
// tests expect after a refused stage are that starting state.
class StageSetUp : public BattleWorld {
 protected:
  static CStageModel Parse(const StageBytes& b) {
    CStageModel model;
    std::string error;
    // EXPECT rather than ASSERT: a static helper cannot abort the test, so a refused file returns
    // a default model and the test goes on to report its own failures.
    EXPECT_TRUE(TryParseStageBytes(b.bytes.data(), b.bytes.size(), model, &error)) << error;
    return model;
  }
  static bool SetUpMaps(const std::vector<StageBytes>& maps) {
    return SetUpStage(Parse(StageBytes::Stage(maps)));
  }
};

// Kinds 1, 4 and 20 become enemies, numbered by listIndex in record order, and kind 100 becomes an
// obstacle; the obstacles here are numbered 2 and 3 in the order they are placed.
TEST_F(StageSetUp, RecordOrderGivesIndicesAndIds) {
  // enemy, enemy, obstacle, enemy (type 19: no class), enemy, obstacle
  ASSERT_TRUE(SetUpMaps({StageBytes::Map(0, 20, 12,
                                     {StageBytes::Object(1, 1, 1), StageBytes::Object(4, 2, 1),
                                      StageBytes::Object(100, 3, 1), StageBytes::Object(19, 4, 1),
                                      StageBytes::Object(20, 5, 1, 1),
                                      StageBytes::Object(100, 6, 1)})}));
  ASSERT_EQ(g_BattleField.enemies.size(), 3u);
  const int32_t expectedX[] = {1, 2, 5};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g_BattleField.enemies[i]->listIndex, i);
    EXPECT_EQ(g_BattleField.enemies[i]->cellX, expectedX[i]);
  }
  EXPECT_EQ(g_BattleField.enemies[2]->aiType, 1);
  ASSERT_EQ(g_BattleField.obstacles.size(), 2u);
  EXPECT_EQ(g_BattleField.obstacles[0]->id, 2);
  EXPECT_EQ(g_BattleField.obstacles[1]->id, 3);
  EXPECT_EQ(g_BattleField.obstacles[1]->cellX, 6);
  // Cell 6 gives 540 here, and cells 2 and 3 give 300 and 360 for a player in
  // StartCellsMovePlayers.
  EXPECT_EQ(g_BattleField.obstacles[1]->pixelX, 540.0f);
}

// Kinds 140, 141 and 150 are all traps: ids restart at 0 in record order, and trapCount becomes
// the number placed rather than adding to the earlier count.
TEST_F(StageSetUp, TrapsAreCountedFromZero) {
  g_BattleField.trapCount = 9;  // left from an earlier battle
  ASSERT_TRUE(SetUpMaps({StageBytes::Map(0, 10, 10,
                                     {StageBytes::Object(140, 1, 1), StageBytes::Object(141, 2, 2),
                                      StageBytes::Object(150, 3, 3),
                                      StageBytes::Object(140, 4, 4)})}));
  ASSERT_EQ(g_BattleField.traps.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_BattleField.traps[i]->id, i);
  EXPECT_EQ(typeid(*g_BattleField.traps[1]), typeid(CTrap_Otosiana));
  EXPECT_EQ(g_BattleField.trapCount, 3);
}

TEST_F(StageSetUp, StartCellsMovePlayers) {
  CPlayerCharacter* grits = g_BattleField.players[0];
  CPlayerCharacter* niny = g_BattleField.players[6];
  // Marking the player as done shows that a start cell also resets acted to ready.
  grits->acted = kActedDone;
  ASSERT_TRUE(SetUpMaps({StageBytes::Map(0, 10, 10,
                                     {StageBytes::Object(200, 1, 1), StageBytes::Object(206, 4, 5),
                                      StageBytes::Object(200, 2, 3),
                                      StageBytes::Object(214, 5, 5)})}));
  EXPECT_EQ(grits->cellX, 2);  // the later record wins
  EXPECT_EQ(grits->cellY, 3);
  EXPECT_EQ(grits->pixelX, 300.0f);
  EXPECT_EQ(grits->pixelY, 360.0f);
  EXPECT_EQ(grits->acted, kActedReady);
  EXPECT_EQ(niny->cellX, 4);
  EXPECT_EQ(niny->cellY, 5);
  EXPECT_EQ(niny->deployed, 0);  // moved, but deployment stays as it was
}

// The first map has selector 1 and is passed over; the first selector-0 map is used and the later
// one is ignored. Bounds are width - 1 and height - 1, so 30 by 20 gives 29 and 19.
TEST_F(StageSetUp, MapChoiceAndBounds) {
  ASSERT_TRUE(SetUpMaps({StageBytes::Map(1, 50, 50, {StageBytes::Object(1, 1, 1)}),
                     StageBytes::Map(0, 30, 20, {StageBytes::Object(1, 2, 2)}),
                     StageBytes::Map(0, 40, 40, {StageBytes::Object(1, 3, 3)})}));
  EXPECT_EQ(MapBounds.maxX, 29);
  EXPECT_EQ(MapBounds.maxY, 19);
  ASSERT_EQ(g_BattleField.enemies.size(), 1u);
  EXPECT_EQ(g_BattleField.enemies[0]->cellX, 2);
}

// Stages that cannot be played place nothing and leave the bounds alone.
TEST_F(StageSetUp, UnusableMapsPlaceNothing) {
  StageBytes noMaps;
  noMaps.Array(0);
  struct Case {
    const char* what;
    StageBytes file;
  };
  const std::vector<StageBytes> one = {StageBytes::Object(1, 1, 1), StageBytes::Object(200, 1, 2)};
  const Case cases[] = {
      {"no selector-0 map", StageBytes::Stage({StageBytes::Map(2, 10, 10, one)})},
      {"no map at all", StageBytes::Stage({})},
      {"empty root", noMaps},
      {"width 0", StageBytes::Stage({StageBytes::Map(0, 0, 10, one)})},
      {"height 101", StageBytes::Stage({StageBytes::Map(0, 10, 101, one)})},
      {"negative width", StageBytes::Stage({StageBytes::Map(0, -5, 10, one)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's own set-up runs once per test, so each case resets the world itself; otherwise
    // one case's placements would leak into the next.
    SetUp();
    const int32_t gritsX = g_BattleField.players[0]->cellX;
    // A width of 0, a negative width or a height of 101 is refused just like a missing selector-0
    // map, and the bounds stay at the fixture's 40.
    EXPECT_FALSE(SetUpStage(Parse(c.file)));
    EXPECT_EQ(MapBounds.maxX, 40);
    EXPECT_EQ(MapBounds.maxY, 40);
    EXPECT_TRUE(g_BattleField.enemies.empty());
    EXPECT_EQ(g_BattleField.players[0]->cellX, gritsX);
  }
}

// Records whose cell lies off the 100 x 100 grid place nothing; the records
// around them are placed as usual.
TEST_F(StageSetUp, RecordsOffTheGridAreSkipped) {
  // Cells 150, -1 and 100 lie outside 0 to 99 on one axis or the other, so those records are
  // skipped, while 0 and 99 are kept; listIndex stays contiguous over the enemies actually placed.
  ASSERT_TRUE(SetUpMaps({StageBytes::Map(0, 100, 100,
                                     {StageBytes::Object(1, 150, 1), StageBytes::Object(1, 99, 99),
                                      StageBytes::Object(100, -1, 0), StageBytes::Object(140, 0, 100),
                                      StageBytes::Object(200, 100, 5), StageBytes::Object(1, 0, 0),
                                      StageBytes::Object(100, 5, 5)})}));
  ASSERT_EQ(g_BattleField.enemies.size(), 2u);
  EXPECT_EQ(g_BattleField.enemies[0]->listIndex, 0);
  EXPECT_EQ(g_BattleField.enemies[1]->listIndex, 1);
  EXPECT_EQ(g_BattleField.enemies[1]->cellX, 0);
  ASSERT_EQ(g_BattleField.obstacles.size(), 1u);
  EXPECT_EQ(g_BattleField.obstacles[0]->id, 2);
  EXPECT_TRUE(g_BattleField.traps.empty());
  // The kind-200 record at x 100 is skipped, so that player is not moved onto it.
  EXPECT_NE(g_BattleField.players[0]->cellX, 100);
  // Rebuilding the occupancy grids after set-up confirms that no placed object lies outside them.
  RebuildOccupancyGrids(g_BattleField);  // stays within its grids
}

TEST_F(StageSetUp, WallValues) {
  // A freshly built wall blocks movement, is enabled, and has every terrain number at 0.
  CObject_HitBlock wall;
  EXPECT_EQ(wall.name, "壁");
  EXPECT_EQ(wall.impassable, 1);
  EXPECT_EQ(wall.disabled, 0);
  EXPECT_EQ(wall.spareValue, 0);
  for (int32_t n : wall.terrainNumbers) EXPECT_EQ(n, 0);
}

// LoadStage through the pack-file lookup: a good file is set up; a damaged
// one is a missing stage, not a crash.
TEST_F(StageSetUp, LoadStageReadsThroughThePackFiles) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(Q_BINARY_DIR) / "battle_stage_packroot";
  fs::create_directories(root / "stage");
  const fs::path file = root / "stage" / "0_0.kvb";
  auto write = [&](const StageBytes& b) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.bytes.data()), static_cast<std::streamsize>(b.bytes.size()));
  };
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, root.string().c_str(), "");

  // One enemy record at (10, 5) on a 20 by 12 map, which sets maxX to 19 when loaded.
  write(StageBytes::Stage({StageBytes::Map(0, 20, 12, {StageBytes::Object(1, 10, 5, 0, 1)})}));
  // Only the first chapter has a stage: in any other the field stays as it was.
  g_ChapterProgress.chapter = 1;
  LoadStage();
  g_ChapterProgress.chapter = 0;
  EXPECT_EQ(MapBounds.maxX, 40);
  EXPECT_TRUE(g_BattleField.enemies.empty());
  LoadStage();
  EXPECT_EQ(MapBounds.maxX, 19);
  ASSERT_EQ(g_BattleField.enemies.size(), 1u);

  // Resets the world so that the damaged file below is judged against the starting bounds.
  SetUp();
  StageBytes cut = StageBytes::Stage({StageBytes::Map(0, 20, 12, {StageBytes::Object(1, 10, 5)})});
  // Half of a valid file: the load is refused and nothing changes, as for a missing stage.
  cut.bytes.resize(cut.bytes.size() / 2);
  write(cut);
  LoadStage();
  EXPECT_EQ(MapBounds.maxX, 40);
  EXPECT_TRUE(g_BattleField.enemies.empty());

  // With the file gone, LoadStage places nothing and does not fail.
  fs::remove(file);
  LoadStage();
  EXPECT_TRUE(g_BattleField.enemies.empty());
  PackFileSystem::RegisterPack(0, "", "");
}

}  // namespace
