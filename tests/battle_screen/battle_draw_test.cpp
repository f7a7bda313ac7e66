// What the battle screen queues for the units, the popup, the status window,
// and the HUD column, through the kit recorder.
#include <memory>

#include "battle/scene/battle_hud.h"
#include "screen_fixture.h"
#include "screens/chapter_flow.h"

namespace {

using Lines = std::vector<std::string>;

class BattleDraw : public ScreenTest {
 protected:
  CEnemyCharacter* AddEnemy(int32_t type, int32_t x, int32_t y) {
    CEnemyCharacter* e = CreateEnemyOfType(type);
    e->listIndex = static_cast<int32_t>(g_BattleField.enemies.size());
    SetGridPosition(e, x, y);
    g_BattleField.enemies.push_back(e);
    return e;
  }
  // Only the given players take part, each on its own cell.
  void Deploy(std::initializer_list<int32_t> ids) {
    for (CPlayerCharacter* p : g_BattleField.players) p->deployed = 0;
    int32_t x = 10;
    for (int32_t id : ids) {
      Player(id).deployed = 1;
      SetGridPosition(&Player(id), x++, 10);
    }
  }
};

Lines StartingWith(const Lines& lines, const std::string& prefix) {
  Lines out;
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

// The popup's texts sit at the float screen position plus their offset,
// truncated toward zero, also where that sum is negative or fractional.
TEST_F(BattleDraw, PopupTextsTruncateTheSumOfPositionAndOffset) {
  const struct {
    const char* what;
    float cameraX, cameraY;
    Lines texts;  // name, HP, max HP, weapon
  } cases[] = {
      {"whole pixels", 30, 60,
       {"T'グリッツ' (270,200) z32767 FFFFFFFF", "T'20' (289,228) z32767 FFFFFFFF",
        "T'20' (319,228) z32767 FFFFFFFF", "T'' (300,254) z32767 FFFFFFFF"}},
      {"half pixels, the name just above the top edge", 200.5f, 260.5f,
       {"T'グリッツ' (99,0) z32767 FFFFFFFF", "T'20' (118,27) z32767 FFFFFFFF",
        "T'20' (148,27) z32767 FFFFFFFF", "T'' (129,53) z32767 FFFFFFFF"}},
      {"left of the screen edge", 310.5f, 60,
       {"T'グリッツ' (-10,200) z32767 FFFFFFFF", "T'20' (8,228) z32767 FFFFFFFF",
        "T'20' (38,228) z32767 FFFFFFFF", "T'' (19,254) z32767 FFFFFFFF"}},
  };
  CPlayerCharacter& grits = Player(PLAYER_GRITS);
  SetGridPosition(&grits, 2, 3);  // map pixel (300, 360)
  g_MapCursor.cursorX = 2;
  g_MapCursor.cursorY = 3;
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_BattleCamera.cameraX = c.cameraX;
    g_BattleCamera.cameraY = c.cameraY;
    Lines texts = StartingWith(Record([&] { grits.DrawOnMap(); }), "T");
    texts.resize(4);  // the side panel's texts follow
    EXPECT_EQ(texts, c.texts);
  }
}

// The status window belongs to the deployed player or the live enemy on the
// cursor's cell.
TEST_F(BattleDraw, StatusWindowOfTheUnitUnderTheCursor) {
  Deploy({0, 1});
  Player(6).deployed = 0;
  SetGridPosition(&Player(6), 3, 3);
  AddEnemy(1, 5, 5);
  AddEnemy(4, 6, 6)->dead = 1;
  AddEnemy(21, 7, 7);
  SetGridPosition(&Player(1), 7, 7);  // shares the cell of the last enemy
  const struct {
    const char* what;
    int32_t x, y;
    Lines names;  // the names written at the window's name position, in order
  } cases[] = {
      {"a deployed player", 10, 10, {Player(0).name}},
      {"a player who does not take part", 3, 3, {}},
      {"a live enemy", 5, 5, {g_BattleField.enemies[0]->name}},
      {"a fallen enemy", 6, 6, {}},
      {"an empty cell", 20, 20, {}},
      {"a player and an enemy on one cell: both windows, player first", 7, 7,
       {Player(1).name, g_BattleField.enemies[2]->name}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_MapCursor.cursorX = c.x;
    g_MapCursor.cursorY = c.y;
    Lines names;
    for (const std::string& l : Record([] { DrawUnitStatusWindows(); })) {
      const size_t at = l.find("' (920,206)");
      if (l.rfind("T'", 0) == 0 && at != std::string::npos) names.push_back(l.substr(2, at - 2));
    }
    EXPECT_EQ(names, c.names);
  }
}

// Enemies in list order without the fallen ones, then the deployed players
// in list order.
TEST_F(BattleDraw, UnitsDrawEnemiesThenDeployedPlayers) {
  Deploy({6, 0, 1});  // cells 10, 11, 12 in that order; list order is 0, 1, 6
  AddEnemy(1, 20, 2);
  AddEnemy(2, 21, 2)->dead = 1;
  AddEnemy(21, 22, 2);
  g_BattleScene.phase = PHASE_ENEMY_TURN;
  g_MapCursor.cursorX = 99;
  Lines sprites;
  for (const std::string& l : Record([] { DrawBattleUnits(); })) {
    if (l.rfind("Q41", 0) == 0 || l.rfind("Q42", 0) == 0 || l.rfind("Q43", 0) == 0) {
      const size_t x = l.find("->(") + 3;
      sprites.push_back(l.substr(0, 3) + " x" + l.substr(x, l.find(',', x) - x));
    }
  }
  // Map pixel x = (cell + 3) x 60 with the camera at 0: players 0, 1 and 6
  // stand on cells 11, 12 and 10.
  EXPECT_EQ(sprites, (Lines{"Q42 x1380", "Q43 x1500", "Q41 x840", "Q41 x900", "Q41 x780"}));
}

// The chapter label and title show for chapters 0 and 1 only; the column,
// the number and the terrain panel always.
TEST_F(BattleDraw, HudColumnByChapter) {
  InitChapterTables();
  g_ChapterProgress.hudNumber = 7;
  const std::string label0 = g_ChapterProgress.chapterLabel[0], title0 = g_ChapterProgress.chapterTitle[0];
  const std::string label1 = g_ChapterProgress.chapterLabel[1], title1 = g_ChapterProgress.chapterTitle[1];
  g_MapCursor.cursorX = 4;
  g_MapCursor.cursorY = 4;
  const struct {
    int32_t chapter;
    Lines texts;  // before the terrain panel's texts
  } cases[] = {
      {0, {"T'" + label0 + "' (1100,35) z32767 FFFFFFFF", "T'" + title0 + "' (1130,60) z32767 FFFFFFFF",
           "T'7' (1140,90) z32767 FFFFFFFF"}},
      {1, {"T'" + label1 + "' (1100,35) z32767 FFFFFFFF", "T'" + title1 + "' (1130,60) z32767 FFFFFFFF",
           "T'7' (1140,90) z32767 FFFFFFFF"}},
      {2, {"T'7' (1140,90) z32767 FFFFFFFF"}},
      {-1, {"T'7' (1140,90) z32767 FFFFFFFF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter);
    g_ChapterProgress.chapter = c.chapter;
    const Lines lines = Record([] { DrawBattleHud(); });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Q35 (0,296,202,722)->(1078,0,202,722) z32768 FFFFFFFF");
    Lines texts = StartingWith(lines, "T");
    ASSERT_GE(texts.size(), c.texts.size());
    texts.resize(c.texts.size());
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(StartingWith(lines, "Q35 (592,200,148,59)->(10,10,148,59) z32797").size(), 1u)
        << "the terrain panel";
  }
  InitChapterTables();
}

}  // namespace
