// What the unit and field drawing queues: quads (sprite slot, source and
// destination rectangles, z, colour) and strings, through the kit recorder.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "assets/font_table.h"
#include "assets/sprite_table.h"
#include "battle/field/obstacle.h"
#include "battle/field/movement.h"
#include "battle_fixture.h"
#include "input/input.h"
#include "kit/recorder.h"
#include "support/draw_record.h"

namespace {

// Gives 17 slots a fresh sprite with capacity 6000 and maps each sprite pointer back to its slot
// number. That is how recorded quads print as "Q<slot>", for example "Q41". Sprites outside this
// map have no slot to print.
class Drawing : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // The assign replaces the whole table, so any slot not listed below is left empty.
    SpriteTable.assign(kSpriteSlotCount, SpriteSlot{});
    for (int32_t slot : {15, 17, 32, 34, 35, 38, 40, 41, 42, 43, 44, 47, 48, 49, 50, 51, 52}) {
      SpriteTable[slot].sprite = LunaSprite::Create(6000, 1, false);
      slotOf_[SpriteTable[slot].sprite] = slot;
    }
    FontTable.assign(kFontSlotCount, nullptr);
    // Zeroed masks mean no key is pressed unless a test sets one.
    InputMasks = InputMaskWords{0, 0, 0};
  }
  void TearDown() override {
    // Releases every sprite the fixture created and empties each slot.
    for (SpriteSlot& s : SpriteTable) {
      if (s.sprite != nullptr) LunaSprite::Release(s.sprite);
      s = SpriteSlot{};
    }
    // A failed assertion inside Record can leave the recorder running, so it is stopped here
    // before the shared teardown.
    if (kit::IsRecording()) kit::StopRecording();
    BattleTest::TearDown();
  }

  // Records what fn queues, one line per quad or string.
  template <typename Fn>
  std::vector<std::string> Record(Fn fn) {
    // Each quad prints as "Q<slot> (src)->(dst) z<z> <ARGB hex>" and each string as "T'<text>'
    // (x,y) z<z> <ARGB hex>".
    return harness::RecordDrawing(slotOf_, fn);
  }

  std::map<const void*, int32_t> slotOf_;
};

// The side panel of a unit with level 1, 0 exp and the given HP, after no
// battle-stat update (range 1-1, no weapon).
std::vector<std::string> SidePanelNumbers(const char* hp) {
  // The HP text appears twice, at x 1150 and x 1199. The entry at (1116,415) is an empty string.
  const std::string h = hp;
  return {"T'1' (1220,390) z32767 FFFFFFFF",  "T'-' (1235,390) z32767 FFFFFFFF",
          "T'1' (1250,390) z32767 FFFFFFFF",  "T'' (1116,415) z32767 FFFFFFFF",
          "T'1' (1178,345) z32767 FFFFFFFF",  "T'0' (1234,345) z32767 FFFFFFFF",
          "T'" + h + "' (1150,368) z32767 FFFFFFFF", "T'" + h + "' (1199,368) z32767 FFFFFFFF",
          "T'0' (1098,460) z32767 FFFFFFFF",  "T'0' (1139,460) z32767 FFFFFFFF",
          "T'0' (1186,460) z32767 FFFFFFFF",  "T'0' (1227,460) z32767 FFFFFFFF"};
}

// Takes `a` by value and appends `b`, so neither argument is changed.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Cell (2,3) is map pixel (300,360), and the camera at (30,60) shifts the unit quad's x to 300 -
// 30 = 270. With the cursor on the unit in PHASE_FREE_CURSOR the call queues, in order: the unit
// sprite, the slot-35 popup with name and HP texts, the side panel's name, face and numbers, and
// last the slot-32 marker.
TEST_F(Drawing, PlayerOnTheMapUnderTheCursor) {
  CPlayerCharacter& grits = Player(PLAYER_GRITS);
  SetGridPosition(&grits, 2, 3);  // map pixel (300, 360)
  g_BattleCamera.cameraX = 30;
  g_BattleCamera.cameraY = 60;
  g_MapCursor.cursorX = 2;
  g_MapCursor.cursorY = 3;
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  const auto lines = Record([&] { grits.DrawOnMap(); });
  const std::vector<std::string> expected = Join(
      {"Q41 (0,0,62,62)->(270,291,62,62) z32837 FFFFFFFF",
       "Q35 (591,0,200,100)->(260,200,200,100) z32827 FFFFFFFF",
       "T'グリッツ' (270,200) z32767 FFFFFFFF", "T'20' (289,228) z32767 FFFFFFFF",
       "T'20' (319,228) z32767 FFFFFFFF", "T'' (300,254) z32767 FFFFFFFF",
       "T'グリッツ' (1146,322) z32767 FFFFFFFF",
       "Q47 (0,0,62,62)->(1088,305,62,62) z32767 FFFFFFFF"},
      Join(SidePanelNumbers("20"), {"Q32 (0,0,54,30)->(273,335,54,30) z32837 FFFFFFFF"}));
  EXPECT_EQ(lines, expected);
}

TEST_F(Drawing, MapSpritesByStateAndPhase) {
  const struct {
    const char* what;
    bool enemy;
    int32_t type;  // enemy type, or player id
    int32_t phase;
    int32_t acted;
    uint8_t dead;
    int32_t animCounter;  // before the call
    std::vector<std::string> expected;
  } cases[] = {
      {"done player in the enemy phase, walk frame 2", false, PLAYER_RIA, PHASE_ENEMY_TURN, kActedDone, 0, 21,
       {"Q41 (124,62,62,62)->(420,471,62,62) z32837 FFFFFFFF",
        "Q44 (124,62,62,62)->(420,471,62,62) z32837 FFFFFFFF",
        "Q32 (0,0,54,30)->(423,515,54,30) z32837 FFFFFFFF"}},
      {"walk cycle wraps after four frames", false, PLAYER_RIA, PHASE_ENEMY_TURN, kActedReady, 0, 43,
       {"Q41 (0,62,62,62)->(420,471,62,62) z32837 FFFFFFFF",
        "Q32 (0,0,54,30)->(423,515,54,30) z32837 FFFFFFFF"}},
      {"ならずもの in the enemy phase", true, 4, PHASE_ENEMY_TURN, kActedReady, 0, 11,
       {"Q42 (60,186,60,62)->(420,471,60,62) z32837 FFFFFFFF",
        "Q32 (54,0,54,30)->(423,515,54,30) z32837 FFFFFFFF"}},
      {"使い魔 sheet", true, 21, PHASE_ENEMY_TURN, kActedReady, 0, 0,
       {"Q43 (0,63,63,63)->(420,471,63,63) z32837 FFFFFFFF",
        "Q32 (54,0,54,30)->(423,515,54,30) z32837 FFFFFFFF"}},
      {"a fallen enemy draws nothing", true, 1, PHASE_FREE_CURSOR, kActedReady, 1, 0, {}},
  };
  // Every case places the unit at (4,5) with the camera at zero, so the sprite lands at (420,471)
  // and the marker at (423,515). A counter of 21 picks source x 124, two 62-pixel frames in; 43
  // picks x 0 as the four-frame cycle wraps. A done player in the enemy turn gets a second slot-44
  // quad over the same rectangle. Enemies use marker source x 54 instead of 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_BattleScene.phase = c.phase;
    g_MapCursor.cursorX = 0;  // elsewhere
    CBaseCharacter* unit = nullptr;
    // The enemy is freed at the end of each iteration; players come from the fixture's roster.
    std::unique_ptr<CEnemyCharacter> enemy;
    if (c.enemy) {
      enemy.reset(CreateEnemyOfType(c.type));
      unit = enemy.get();
    } else {
      unit = &Player(c.type);
    }
    SetGridPosition(unit, 4, 5);  // pixel (420, 480)
    unit->acted = c.acted;
    unit->dead = c.dead;
    unit->animCounter = c.animCounter;
    EXPECT_EQ(Record([&] { unit->DrawOnMap(); }), c.expected);
  }
}

// Only the presence of each quad is checked. The slot-35 popup appears only in PHASE_FREE_CURSOR.
// The slot-48 panel appears up to PHASE_ENEMY_START and is gone in PHASE_ENEMY_BANNER.
TEST_F(Drawing, EnemySidePanelUntilTheEnemyPhaseAndPopupOnlyInPhase2) {
  std::unique_ptr<CEnemyCharacter> enemy(CreateEnemyOfType(1));
  SetGridPosition(enemy.get(), 0, 0);
  const struct {
    int32_t phase;
    bool popup, panel;
  } cases[] = {{PHASE_FREE_CURSOR, true, true}, {PHASE_COMMAND, false, true},
               {PHASE_ENEMY_START, false, true}, {PHASE_ENEMY_BANNER, false, false}};
  for (const auto& c : cases) {
    g_BattleScene.phase = c.phase;
    const auto lines = Record([&] { enemy->DrawOnMap(); });
    bool popup = false, panel = false;
    for (const std::string& l : lines) {
      // rfind with start 0 matches only at position 0, so this is a prefix test.
      popup |= l.rfind("Q35 ", 0) == 0;
      panel |= l.rfind("Q48 ", 0) == 0;
    }
    EXPECT_EQ(popup, c.popup) << c.phase;
    EXPECT_EQ(panel, c.panel) << c.phase;
  }
}

// Each unit takes its face from its own slot and source origin: Niny slot 50 at (800,200), type 5
// slot 52 at (200,1000), type 24 slot 51 at (200,200). Setting faction 3 on the type-24 enemy
// makes it draw no face.
TEST_F(Drawing, FacesBySheet) {
  std::unique_ptr<CEnemyCharacter> tukaima(CreateEnemyOfType(24));
  std::unique_ptr<CEnemyCharacter> narazumono(CreateEnemyOfType(5));
  EXPECT_EQ(Record([&] { Player(PLAYER_NINY).DrawFace(10, 20); }),
            std::vector<std::string>{"Q50 (800,200,200,200)->(10,20,200,200) z32767 FFFFFFFF"});
  EXPECT_EQ(Record([&] { narazumono->DrawFace(0, 0); }),
            std::vector<std::string>{"Q52 (200,1000,200,200)->(0,0,200,200) z32767 FFFFFFFF"});
  EXPECT_EQ(Record([&] { tukaima->DrawFace(0, 0); }),
            std::vector<std::string>{"Q51 (200,200,200,200)->(0,0,200,200) z32767 FFFFFFFF"});
  tukaima->faction = 3;
  EXPECT_TRUE(Record([&] { tukaima->DrawFace(0, 0); }).empty());
}

TEST_F(Drawing, StatusScreenPanelNumbersItemsAndHelpToggle) {
  // The starting items fill the inventory that the last three lines and the help text refer to.
  SetupStartingItems();
  CPlayerCharacter& grits = Player(PLAYER_GRITS);
  grits.UpdateBattleStats();
  g_HelpCursor.visible = 1;
  g_HelpCursor.index = 18;  // inventory slot 1: the bear trap
  g_HelpCursor.text = "x";
  const auto lines = Record([&] { grits.DrawStatusScreen(); });
  // The help line comes first: an item's own text is set after the line is
  // drawn, so this frame still shows the old one; then band and pointer.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "T'x' (60,670) z32767 FFFFFFFF");
  EXPECT_EQ(lines[1], "Q40 (0,215,1280,74)->(0,646,1280,74) z32828 FFFFFFFF");
  EXPECT_EQ(lines[2], "Q17 (1966,0,52,34)->(818,505,52,34) z32767 FFFFFFFF");
  EXPECT_EQ(lines[3], "Q38 (0,0,220,720)->(850,0,220,720) z32827 FFFFFFFF");
  EXPECT_EQ(lines[4], "Q50 (0,0,200,200)->(856,0,200,200) z32767 FFFFFFFF");
  EXPECT_EQ(lines[5], "T'グリッツ' (920,206) z32767 FFFFFFFF");
  EXPECT_EQ(lines[6], "T'レンジャー' (870,236) z32767 FFFFFFFF");
  // The status screen ends with a number and then the two item names, 25 pixels apart.
  EXPECT_EQ(lines[lines.size() - 3], "T'6' (1023,449) z32767 FFFFFFFF");
  EXPECT_EQ(lines[lines.size() - 2], "T'セブンスダガー' (875,490) z32767 FFFFFFFF");
  EXPECT_EQ(lines[lines.size() - 1], "T'トラバサミ' (875,515) z32767 FFFFFFFF");
  // The item's description was set during this draw but only shows in the next frame, as the first
  // line above showed "x".
  EXPECT_EQ(g_HelpCursor.text, g_ItemStore.partyItems[2]->description);

  // Up and down move the pointer over the window's entries, wrapping at 0
  // and 26; a stat entry shows its own line in the same frame.
  struct Step {
    int32_t from;
    ButtonMask key;
    int32_t to;
    const char* pointer;
    const char* text;  // null: the line keeps the text it had
  };
  // With index 8, Down moves to 9, and index 14 moves Up to 13; both are stat entries that show
  // their own text in the same frame. Index 26 wraps Down to 0 and 0 wraps Up to 26, and these
  // leave the line at "old".
  const Step steps[] = {
      {8, kButtonDown, 9, "(814,367,52,34)", "武器で相手に攻撃するときに大事"},
      {14, kButtonUp, 13, "(920,367,52,34)", "高いほうが、きっといろいろいいことある。"},
      {26, kButtonDown, 0, "(843,192,52,34)", nullptr},
      {0, kButtonUp, 26, "(920,680,52,34)", nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.from);
    g_HelpCursor.index = step.from;
    g_HelpCursor.text = "old";
    InputMasks.pressed = step.key;
    const auto help = Record([&] { grits.DrawStatusScreen(); });
    EXPECT_EQ(g_HelpCursor.index, step.to);
    ASSERT_GE(help.size(), 3u);
    // The line comes first and the pointer third, with the band between them.
    EXPECT_EQ(help[0], std::string("T'") + (step.text ? step.text : "old") + "' (60,670) z32767 FFFFFFFF");
    EXPECT_EQ(help[2], std::string("Q17 (1966,0,52,34)->") + step.pointer + " z32767 FFFFFFFF");
  }
  // On entry 0 the unit's first description becomes the line.
  EXPECT_EQ(g_HelpCursor.text, "old");
  InputMasks.pressed = 0;
  g_HelpCursor.index = 0;
  Record([&] { grits.DrawStatusScreen(); });
  EXPECT_EQ(g_HelpCursor.text, grits.description1);

  // The help key hides the line in the frame it is pressed, and shows it on
  // the next press.
  g_HelpCursor.text = "x";
  // The help key turns visibility off in this same frame without changing the text. The first
  // thing queued is then the slot-38 panel, which came fourth when the line was shown, so the
  // line, band and pointer are all skipped.
  InputMasks.pressed = kButtonHelp;
  const auto hidden = Record([&] { grits.DrawStatusScreen(); });
  EXPECT_EQ(g_HelpCursor.visible, 0);
  EXPECT_EQ(g_HelpCursor.text, "x");
  ASSERT_FALSE(hidden.empty());
  EXPECT_EQ(hidden[0], "Q38 (0,0,220,720)->(850,0,220,720) z32827 FFFFFFFF");
  // While the line is hidden, Down does not move the pointer.
  InputMasks.pressed = kButtonDown;
  Record([&] { grits.DrawStatusScreen(); });
  EXPECT_EQ(g_HelpCursor.index, 0);  // no pointer moves while the line is off
  g_HelpCursor.index = 0;
  // A second press turns the line back on, and because the index is 0 the text becomes the unit's
  // first description.
  InputMasks.pressed = kButtonHelp;
  Record([&] { grits.DrawStatusScreen(); });
  EXPECT_EQ(g_HelpCursor.visible, 1);
  EXPECT_EQ(g_HelpCursor.text, grits.description1);
}

// A chip of kind 100 spawns the wall at (3,3). Both cursor cells draw the same slot-35 window at z
// 32797, with texts at z 32787. Ground shows its name and four zeros; the wall shows its name and
// 通行不可, with no numbers.
TEST_F(Drawing, TerrainWindowForGroundAndWalls) {
  CObject_HitBlock* wall = SpawnObstacleFromChip(Chip(100, 3, 3), g_BattleField, 0);
  wall->name = "壁";
  const std::vector<std::string> window = {"Q35 (592,200,148,59)->(10,10,148,59) z32797 FFFFFFFF"};
  g_MapCursor.cursorX = 1;
  g_MapCursor.cursorY = 1;
  EXPECT_EQ(Record(DrawTerrainInfo),
            Join(window, {"T'地面' (30,17) z32787 FFFFFFFF", "T'0' (120,23) z32787 FFFFFFFF",
                          "T'0' (40,47) z32787 FFFFFFFF", "T'0' (80,47) z32787 FFFFFFFF",
                          "T'0' (120,47) z32787 FFFFFFFF"}));
  g_MapCursor.cursorX = 3;
  g_MapCursor.cursorY = 3;
  EXPECT_EQ(Record(DrawTerrainInfo),
            Join(window, {"T'壁' (30,17) z32787 FFFFFFFF", "T'通行不可' (40,44) z32787 FFFFFFFF"}));
}

// The camera position becomes the source origin of both full-screen quads. The slot-34 layer is
// drawn over slot 15 with alpha 0x64.
TEST_F(Drawing, MapBackgroundScrollsWithTheCamera) {
  g_BattleCamera.cameraX = 120;
  g_BattleCamera.cameraY = 45;
  EXPECT_EQ(Record(DrawMapBackground),
            (std::vector<std::string>{"Q15 (120,45,1280,720)->(0,0,1280,720) z32867 FFFFFFFF",
                                      "Q34 (120,45,1280,720)->(0,0,1280,720) z32867 64FFFFFF"}));
}

// The cases run in order on one slot. Id 2 runs while the slot is empty; id 7 runs after id 0 has
// loaded and still expects the slot to be empty afterwards. Only ids 0 and 1 leave a sprite, with
// vertex capacity 600.
TEST_F(Drawing, MapPictureLoadsOnlyForImages0And1) {
  const struct {
    int32_t imageId;
    bool loaded;
  } cases[] = {{2, false}, {1, true}, {0, true}, {7, false}, {-1, false}};
  for (const auto& c : cases) {
    LoadMapBackground(c.imageId);
    LSPRITE sprite = SpriteTable[15].sprite;
    EXPECT_EQ(sprite != nullptr, c.loaded) << c.imageId;
    if (sprite != nullptr) {
      EXPECT_EQ(LunaSprite::GetVertexCapacity(sprite), 600u);
    }
  }
}

// Tiles of the range overlay: "x,y frame v colour" from the quads of slot 32.
std::vector<std::string> Tiles(const std::vector<std::string>& lines) {
  // Only slot-32 quads with 60x60 rectangles at z 32857 pass the sscanf with all five fields;
  // every other line is skipped. The destination is turned back into a cell as (x - 180) / 60, so
  // x 240 gives column 1.
  std::vector<std::string> tiles;
  for (const std::string& l : lines) {
    float u, v, x, y;
    unsigned color;
    if (std::sscanf(l.c_str(), "Q32 (%g,%g,60,60)->(%g,%g,60,60) z32857 %X", &u, &v, &x, &y, &color) == 5) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g,%g u%g v%g %08X", (x - 180) / 60, (y - 180) / 60, u, v, color);
      tiles.push_back(buf);
    }
  }
  return tiles;
}

// Moving 1 from (0,2) reaches (0,1), (0,3) and (1,2), which are drawn with v30 together with the
// unit's own cell. Staff range 1 beyond those adds (0,0), (1,1) and (1,3) with v150. (2,2) and
// (0,4) would also be in range, but MapBounds maxX 1 and maxY 3 cut them off.
TEST_F(Drawing, RangeOverlayPreviewWindowAndClipping) {
  // A staff user with move 1 at column 0: the window starts at column 0,
  // the map bounds cut it at column 1, row 3.
  CPlayerCharacter& niny = Player(PLAYER_NINY);
  niny.move = 1;
  niny.rangeMin = niny.rangeMax = 1;
  niny.weaponKind = ITEM_HEAL_STAFF;
  SetGridPosition(&niny, 0, 2);
  MapBounds.maxX = 1;
  MapBounds.maxY = 3;
  RebuildOccupancyGrids(g_BattleField);
  ComputeMoveRange(&niny, g_BattleField);
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  g_MapCursor.cursorX = 0;
  g_MapCursor.cursorY = 2;
  niny.rangeAnimCounter = 9;  // becomes 10: frame 1
  const auto tiles = Tiles(Record([&] { niny.DrawRangeOverlay(); }));
  EXPECT_EQ(tiles, (std::vector<std::string>{
                       "0,0 u60 v150 64FFFFFF", "0,1 u60 v30 64FFFFFF", "0,2 u60 v30 64FFFFFF", "0,3 u60 v30 64FFFFFF",
                       "1,1 u60 v150 64FFFFFF", "1,2 u60 v30 64FFFFFF", "1,3 u60 v150 64FFFFFF"}));
  // Not previewed away from the cursor or outside phase 2.
  g_MapCursor.cursorX = 5;
  EXPECT_TRUE(Tiles(Record([&] { niny.DrawRangeOverlay(); })).empty());
}

// Grits at (5,5) and Ria at (6,5) each move 1 with a range-1 sword and have their range shown.
// Movement cells drawn by an earlier call in the same rebuild are not drawn again, so the result
// depends on call order. Attack cells are drawn in full for each unit.
TEST_F(Drawing, ShownRangesDrawEachMovementCellOnceAttackCellsPerUnit) {
  MapBounds.maxX = MapBounds.maxY = 20;
  CPlayerCharacter& a = Player(PLAYER_GRITS);
  CPlayerCharacter& b = Player(PLAYER_RIA);
  for (CPlayerCharacter* p : {&a, &b}) {
    p->move = 1;
    p->rangeMin = p->rangeMax = 1;
    p->weaponKind = ITEM_SWORD;
    p->rangeShown = 1;
  }
  SetGridPosition(&a, 5, 5);
  SetGridPosition(&b, 6, 5);
  // Niny is taken off the field so that only the two units take part.
  Player(PLAYER_NINY).deployed = 0;
  RebuildOccupancyGrids(g_BattleField);
  g_BattleScene.phase = PHASE_FREE_CURSOR;
  g_MapCursor.cursorX = 0;
  const auto first = Tiles(Record([&] { a.DrawRangeOverlay(); }));
  const auto second = Tiles(Record([&] { b.DrawRangeOverlay(); }));
  auto count = [](const std::vector<std::string>& t, const char* v) {
    int n = 0;
    for (const std::string& s : t) n += s.find(v) != std::string::npos;
    return n;
  };
  // Grits's plus shape of reachable cells is 5 cells; the ring one step beyond it is 8 attack
  // cells.
  EXPECT_EQ(count(first, "v30 C8FFFFFF"), 5);
  EXPECT_EQ(count(first, "v90 C8FFFFFF"), 8);
  // b's plus shares (5,5) and (6,5) with a's; three new movement cells.
  EXPECT_EQ(count(second, "v30 C8FFFFFF"), 3);
  EXPECT_EQ(count(second, "v90 C8FFFFFF"), 8);
  // A unit that has acted shows no range.
  b.acted = kActedDone;
  EXPECT_TRUE(Tiles(Record([&] { b.DrawRangeOverlay(); })).empty());
}

}  // namespace
