// The preparation screen as a player meets it: the whole game on the
// shipped data set, a slot file naming the preparation screen loaded as the
// slot screen loads it, then keys through the real frame loop: the menu, a
// formation swap in the map mode, an exchange, a deposit and a receive, the
// battle, and a suspend whose slot file keeps what was moved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/screen_wipe.h"
#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "frame/game_main.h"
#include "frame/scene.h"
#include "input/input.h"
#include "save/save_file.h"
#include "save/slot_file.h"
#include "save/system_data.h"
#include "screens/chapter_flow.h"
#include "screens/item_screen.h"
#include "screens/prep_scene.h"
#include "support/harness.h"

namespace {

struct Cell {
  int32_t x, y;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

CPlayerCharacter& Player(int32_t id) { return *g_BattleField.players.at(static_cast<size_t>(id)); }
Cell CellOf(const CBaseCharacter& u) { return {u.cellX, u.cellY}; }

bool UnitOn(Cell c) {
  for (const CPlayerCharacter* p : g_BattleField.players) {
    if (p->cellX == c.x && p->cellY == c.y) return true;
  }
  for (const CEnemyCharacter* e : g_BattleField.enemies) {
    if (e->dead == 0 && e->cellX == c.x && e->cellY == c.y) return true;
  }
  return false;
}

// A map cell next to `from` (or near it) that no unit stands on.
Cell FreeCellNear(Cell from) {
  for (int32_t r = 1; r < 6; ++r) {
    for (int32_t dy = -r; dy <= r; ++dy) {
      for (int32_t dx = -r; dx <= r; ++dx) {
        const Cell c{from.x + dx, from.y + dy};
        if (IsMapCell(c.x, c.y) && !UnitOn(c)) return c;
      }
    }
  }
  return from;
}

std::vector<int32_t> Inventory(int32_t id) {
  return std::vector<int32_t>(std::begin(Player(id).inventory), std::end(Player(id).inventory));
}

// A reddish-yellow pixel: the menu's cursor piece, not the panel under it.
bool CursorColour(const harness::Pixel& p) { return p.r > 180 && p.b < 150; }

// Keys as the player presses them: each press is one frame down and one
// frame up, so every press is a fresh "pressed" edge.
class Keys {
 public:
  void Press(int action, int times = 1) {
    for (int i = 0; i < times; ++i) {
      queue_.push_back(action);
      queue_.push_back(-1);
    }
  }
  void Wait(int frames) { queue_.insert(queue_.end(), static_cast<size_t>(frames), -1); }
  bool Idle() const { return queue_.empty(); }
  // The cursor from one cell to another, one press per cell.
  void Walk(Cell from, Cell to) {
    Press(to.x > from.x ? ACTION_RIGHT : ACTION_LEFT, std::abs(to.x - from.x));
    Press(to.y > from.y ? ACTION_DOWN : ACTION_UP, std::abs(to.y - from.y));
  }
  void Apply(harness::FrameControl& f) {
    f.ReleaseAllKeys();
    if (queue_.empty()) return;
    const int action = queue_.front();
    queue_.pop_front();
    if (action >= 0) f.SetKey(KeyMap.keys[action], true);
  }

 private:
  std::deque<int> queue_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(PrepEndToEnd, PrepareFromASavedGameAndGoIntoTheBattle) {
  if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
  harness::UseScratchSaves("prep-end-to-end");
  const std::string fixture =
      harness::ReadWholeFile(std::string(Q_SOURCE_DIR) + "/tests/fixtures/saves/prep_scene3_bag_save00.dat");
  ASSERT_FALSE(fixture.empty());

  Keys keys;
  Cell lead0{}, lead1{};
  std::string slotFile;
  bool suspended = false;
  // Each stage runs once the keys queued by the one before have been pressed.
  std::vector<std::function<void(harness::FrameControl&)>> stages = {
      // The slot screen covers the screen and loads the slot.
      [&](harness::FrameControl&) {
        harness::WriteWholeFile(SaveFilePath(SlotFileName(0)), fixture);
        SystemData.currentSlot = 0;
        StartScreenWipe(7);
        LoadSlotFile();
        ASSERT_EQ(CurrentScene, SCENE_PREPARATION);
        keys.Wait(40);
      },
      // The menu shows, uncovered, with its cursor on the first entry.
      [&](harness::FrameControl& f) {
        const harness::Image shot = f.LastFrame();
        EXPECT_TRUE(CursorColour(shot.At(200, 110)));
        EXPECT_FALSE(CursorColour(shot.At(200, 240)));
        keys.Press(ACTION_DOWN);
        keys.Wait(1);
      },
      [&](harness::FrameControl& f) {
        const harness::Image shot = f.LastFrame();
        EXPECT_FALSE(CursorColour(shot.At(200, 110)));
        EXPECT_TRUE(CursorColour(shot.At(200, 240)));
        EXPECT_EQ(g_PrepScene.menuCursor, 1);
        // The map mode: the cursor starts on the first lead; swap the leads.
        lead0 = CellOf(Player(PLAYER_GRITS));
        lead1 = CellOf(Player(PLAYER_RIA));
        EXPECT_FALSE(g_BattleField.enemies.empty());
        keys.Press(ACTION_DECIDE);
        keys.Press(ACTION_DECIDE);
        keys.Walk(lead0, lead1);
        keys.Press(ACTION_DECIDE);
      },
      // Cancel on a free cell leaves the map mode.
      [&](harness::FrameControl&) {
        EXPECT_EQ(g_PrepScene.mode, PREP_MAP);
        EXPECT_EQ(CellOf(Player(PLAYER_GRITS)), lead1);
        EXPECT_EQ(CellOf(Player(PLAYER_RIA)), lead0);
        const Cell here{g_MapCursor.cursorX, g_MapCursor.cursorY};
        keys.Walk(here, FreeCellNear(here));
        keys.Press(ACTION_CANCEL);
      },
      // The item screen: character 0 gives its dagger for character 1's bow,
      // deposits the bow, and character 6 takes it out of the bag.
      [&](harness::FrameControl&) {
        EXPECT_EQ(g_PrepScene.mode, PREP_MENU);
        keys.Press(ACTION_DOWN, 2);
        keys.Press(ACTION_DECIDE);
        keys.Press(ACTION_DECIDE, 5);  // unit 0, exchange, partner 1, slot 0, slot 0
        keys.Press(ACTION_CANCEL, 2);  // back to the item menu
        keys.Press(ACTION_DOWN);
        keys.Press(ACTION_DECIDE, 2);  // deposit, the first slot
        keys.Press(ACTION_CANCEL, 2);  // back to the unit choice
        keys.Press(ACTION_DOWN, 6);
        keys.Press(ACTION_DECIDE);
        keys.Press(ACTION_DOWN);
        keys.Press(ACTION_DECIDE, 2);  // receive the first bag weapon
        keys.Press(ACTION_CANCEL, 3);  // item menu, unit choice, preparation menu
      },
      [&](harness::FrameControl&) {
        EXPECT_EQ(g_PrepScene.mode, PREP_MENU);
        EXPECT_EQ(Inventory(PLAYER_GRITS), (std::vector<int32_t>{2, 0, 0, 0, 0}));
        EXPECT_EQ(Inventory(PLAYER_RIA), (std::vector<int32_t>{1, 0, 0, 0, 0}));
        EXPECT_EQ(Inventory(PLAYER_NINY), (std::vector<int32_t>{4, 3, 0, 0, 0}));
        // Last menu entry: into the battle.
        keys.Press(ACTION_UP, 3);
        keys.Press(ACTION_DECIDE);
        keys.Wait(5);
      },
      // The battle runs with the stage's enemies and the prepared party.
      [&](harness::FrameControl&) {
        EXPECT_EQ(CurrentScene, SCENE_BATTLE);
        EXPECT_GT(g_BattleField.liveEnemyCount, 0);
        EXPECT_NE(g_BattleScene.phase, PHASE_TRIAL_END);
        EXPECT_EQ(CellOf(Player(PLAYER_GRITS)), lead1);
        EXPECT_EQ(CellOf(Player(PLAYER_RIA)), lead0);
        EXPECT_EQ(Inventory(PLAYER_NINY), (std::vector<int32_t>{4, 3, 0, 0, 0}));
        keys.Wait(100);  // the player-phase banner
      },
      // Suspend from the system menu, opened on a free cell.
      [&](harness::FrameControl&) {
        ASSERT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);
        const Cell here{g_MapCursor.cursorX, g_MapCursor.cursorY};
        keys.Walk(here, FreeCellNear(here));
        keys.Press(ACTION_DECIDE);
        keys.Press(ACTION_DOWN, 3);
        keys.Press(ACTION_DECIDE);
        keys.Press(ACTION_LEFT);
        keys.Press(ACTION_DECIDE);
      },
      [&](harness::FrameControl&) {
        EXPECT_EQ(g_BattleScene.leaving, 1);
        slotFile = harness::ReadWholeFile(SaveFilePath(SlotFileName(0)));
        suspended = true;
      },
  };

  harness::FreshGameRecords();
  harness::FrameRunOptions options = harness::ShippedGameOptions(3000);
  size_t stage = 0;
  harness::FrameRun run;
  run.Run(options, [&](harness::FrameControl& f) {
    if (f.index() < 2) return true;
    if (keys.Idle() && stage < stages.size()) stages[stage++](f);
    keys.Apply(f);
    return !(keys.Idle() && stage == stages.size()) && !::testing::Test::HasFatalFailure();
  });
  ASSERT_TRUE(suspended) << "stopped at stage " << stage;

  // The written slot file: seven items, their owners and the inventories as
  // the preparation left them.
  const std::vector<std::string> lines = Lines(slotFile);
  ASSERT_GE(lines.size(), 89u);
  EXPECT_EQ(lines[2], "7");
  EXPECT_EQ(lines[60], "7");
  const char* owners[7] = {"0", "2", "1", "7", "7", "0", "0"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[62 + 2 * i], owners[i]) << "owner of item " << i;
  EXPECT_EQ(lines[75 + PLAYER_GRITS], "2 0 0 0 0");
  EXPECT_EQ(lines[75 + PLAYER_RIA], "1 0 0 0 0");
  EXPECT_EQ(lines[75 + PLAYER_NINY], "4 3 0 0 0");
}

}  // namespace
