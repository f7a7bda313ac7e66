// What the user is told about fonts, and what is freed at shut-down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/font_table.h"
#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "files/pack_file_system.h"
#include "hardening.h"

namespace {

std::vector<std::string>* g_freed = nullptr;

struct LoggedTrap : CTrapBaseObject {
  ~LoggedTrap() override { g_freed->push_back("trap"); }
};
struct LoggedObstacle : CObject_HitBlock {
  ~LoggedObstacle() override { g_freed->push_back("obstacle"); }
};
struct LoggedEnemy : CEnemyCharacter {
  ~LoggedEnemy() override { g_freed->push_back("enemy"); }
};
struct LoggedPlayer : CPlayerCharacter {
  ~LoggedPlayer() override { g_freed->push_back("player"); }
};

// The battle field going away at exit frees everything its lists still
// hold, in the shut-down's order, the roster characters last.
TEST(ShutDown, BattleFieldFreesItsObjectsInTheShutDownOrder) {
  std::vector<std::string> freed;
  g_freed = &freed;
  {
    BattleField field;
    field.players.push_back(new LoggedPlayer);
    field.players.push_back(new LoggedPlayer);
    field.enemies.push_back(new LoggedEnemy);
    field.obstacles.push_back(new LoggedObstacle);
    field.traps.push_back(new LoggedTrap);
  }
  g_freed = nullptr;
  EXPECT_EQ(freed, (std::vector<std::string>{"trap", "obstacle", "enemy", "player", "player"}));
}

// A font that does not load is named on standard error with the reason;
// the ones that load say nothing more.
TEST(ShutDown, FontThatFailsToLoadIsNamed) {
  const std::string dir = harness::MakeTempFolder("hardening_fonts");
  harness::WriteWholeFile(dir + "/font_white.lfd", "LFD");  // cut short: damaged
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, dir.c_str(), "");
  testing::internal::CaptureStderr();
  LoadGameFonts();
  const std::string errors = testing::internal::GetCapturedStderr();
  ReleaseFontTable();
  PackFileSystem::Initialize();
  EXPECT_EQ(hardening::CountLinesWith(errors, "failed to load"), kGameFontCount) << errors;
  EXPECT_EQ(hardening::CountLinesWith(errors, "font_white.lfd failed to load: the file is damaged"), 1)
      << errors;
  EXPECT_EQ(hardening::CountLinesWith(errors, "font_arasuji.lfd failed to load: the file is not found"), 1)
      << errors;
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
