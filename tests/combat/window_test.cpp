// The combat window through the kit recorder: which pieces, rectangles,
// numbers and texts each layout and each exchange state queues.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/font_table.h"
#include "assets/sprite_table.h"
#include "battle/combat/combat_window.h"
#include "combat_world.h"

namespace {

// One recorded DrawQuad call. slot is the sprite table slot of the drawn sprite, or -1 for a
// sprite the fixture did not create.
struct Quad {
  int32_t slot;
  LunaRect src, dst;
  uint32_t color;
};
// One recorded DrawString call, with its destination cut to whole pixels so positions compare
// exactly.
struct Text {
  std::string text;
  int32_t x, y;
};

// Compares all four fields exactly; the tests expect the very values drawn, with no tolerance.
bool SameRect(const LunaRect& a, const LunaRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

class Window : public CombatWorld {
 protected:
  // Only slots 37, 50, 51 and 52 get a sprite. slotOf_ maps each sprite pointer back to its slot,
  // because a recorded call carries the object pointer, not the slot. The font table is all null.
  void SetUp() override {
    CombatWorld::SetUp();
    SpriteTable.assign(kSpriteSlotCount, SpriteSlot{});
    for (int32_t slot : {37, 50, 51, 52}) {
      SpriteTable[slot].sprite = LunaSprite::Create(6000, 1, false);
      slotOf_[SpriteTable[slot].sprite] = slot;
    }
    FontTable.assign(kFontSlotCount, nullptr);
    x_ = &g_CombatExchange;
    // The layout is reset before the defaults below: an enemy attack at distance 1, both units at
    // 20 of 20 HP, and a sword in unit2.
    ResetCombatWindowLayout();
    x_->firstStriker = 1;
    x_->targetKind = kTargetEnemy;
    x_->distance = 1;
    x_->unit1.rangeMin = x_->unit1.rangeMax = 1;
    x_->unit1.maxHp = x_->unit1.shownHp = 20;
    x_->unit2.maxHp = x_->unit2.shownHp = 20;
    x_->unit2.weaponKind = ITEM_SWORD;
  }
  // Releases every created sprite and empties each slot, so no sprite carries over into the next
  // test.
  void TearDown() override {
    for (SpriteSlot& s : SpriteTable) {
      if (s.sprite != nullptr) LunaSprite::Release(s.sprite);
      s = SpriteSlot{};
    }
    CombatWorld::TearDown();
  }

  // Records exactly one DrawCombatWindow call and sorts it into quads, texts and sounds. Earlier
  // results are cleared first, so each Draw leaves only its own call's output.
  void Draw() {
    quads_.clear();
    texts_.clear();
    sounds_.clear();
    kit::StartRecording();
    DrawCombatWindow(*x_);
    const std::vector<kit::RecordedCall> calls = kit::StopRecording();
    sounds_ = SoundsOf(calls);
    for (const kit::RecordedCall& c : calls) {
      if (c.op == "LunaSprite::DrawQuad") {
        // count is checked before operator[], so an unknown sprite gets -1 without adding an entry
        // to slotOf_.
        quads_.push_back({slotOf_.count(c.object) ? slotOf_[c.object] : -1, c.src, c.dst, c.color});
      } else if (c.op == "LunaFontSprite::DrawString") {
        texts_.push_back({c.text, static_cast<int32_t>(c.dst.x), static_cast<int32_t>(c.dst.y)});
      }
    }
  }

  // Quads of the battle sheet with that source rectangle.
  std::vector<Quad> Pieces(LunaRect src) const {
    std::vector<Quad> found;
    for (const Quad& q : quads_) {
      // Only slot 37 quads count, and a piece is found by its exact source rectangle.
      if (q.slot == 37 && SameRect(q.src, src)) found.push_back(q);
    }
    return found;
  }
  // True when some slot 37 quad with that source is drawn at exactly (x, y).
  bool HasPieceAt(LunaRect src, float x, float y) const {
    for (const Quad& q : Pieces(src)) {
      if (q.dst.x == x && q.dst.y == y) return true;
    }
    return false;
  }
  // The text drawn at (x, y), or "(none)".
  std::string TextAt(int32_t x, int32_t y) const {
    // The first text at that exact position wins; the sentinel lets tests check that nothing is
    // drawn there.
    for (const Text& t : texts_) {
      if (t.x == x && t.y == y) return t.text;
    }
    return "(none)";
  }

  // Points at g_CombatExchange, except in LevelUpTitleFirstDrawnOnItsLine, which points it at a
  // local record and then restores it.
  CombatExchange* x_ = nullptr;
  std::map<const void*, int32_t> slotOf_;
  std::vector<Quad> quads_;
  std::vector<Text> texts_;
  std::vector<int32_t> sounds_;
};

// Source rectangles on the slot 37 sheet, used to tell which layout was drawn.
constexpr LunaRect kUnit1Panel{360, 0, 360, 450};
constexpr LunaRect kSupportPanel{406, 571, 226, 433};
constexpr LunaRect kStaffPiece{275, 864, 106, 54};
constexpr LunaRect kStreak{720, 0, 5, 383};

struct LayoutCase {
  const char* what;
  int32_t trapSlot, firstStriker, targetKind, unit2Kind;
  // The pieces a case expects: the unit 1 panel at (150, 0), the support panel at (217, 0), the
  // support panel at (626, 0) for support or trap, and the staff piece at (626, 0).
  bool attack, support, trap, staffPiece;
};

TEST_F(Window, LayoutByCommandAndItem) {
  // The last two rows show that neither a leftover trap slot nor an equipped heal staff picks a
  // layout by itself. With firstStriker 0, or with an enemy target, the attack layout is drawn.
  const LayoutCase cases[] = {
      {"attack", -1, 1, kTargetEnemy, ITEM_SWORD, true, false, false, false},
      {"trap", 0, 1, kTargetTrapCell, ITEM_SWORD, false, false, true, false},
      {"heal", -1, 1, kTargetAlly, ITEM_HEAL_STAFF, false, true, false, false},
      {"re-action", -1, 1, kTargetAlly, ITEM_ACCESSORY, false, true, false, false},
      {"other staff", -1, 1, kTargetEnemy, ITEM_OTHER_STAFF, false, false, false, true},
      {"enemy phase with a trap slot left", 2, 0, kTargetEnemy, ITEM_SWORD, true, false, false,
       false},
      {"staff equipped, enemy chosen", -1, 1, kTargetEnemy, ITEM_HEAL_STAFF, true, false, false,
       false},
  };
  // All cases share one record, so each case sets every field it varies. Each case also zeroes
  // windowAlpha, so one draw's fade step shows as 20.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    x_->trapSlot = c.trapSlot;
    x_->firstStriker = c.firstStriker;
    x_->targetKind = c.targetKind;
    x_->unit2.weaponKind = c.unit2Kind;
    x_->windowAlpha = 0;
    Draw();
    EXPECT_EQ(HasPieceAt(kUnit1Panel, 150, 0), c.attack);
    EXPECT_EQ(HasPieceAt(kSupportPanel, 217, 0), c.support);
    EXPECT_EQ(HasPieceAt(kSupportPanel, 626, 0), c.support || c.trap);
    EXPECT_EQ(HasPieceAt(kStaffPiece, 626, 0), c.staffPiece);
    // Every layout fades its panels in by 20 a frame; the lone staff piece
    // raises nothing.
    EXPECT_EQ(x_->windowAlpha, c.staffPiece ? 0 : 20);
  }
}

TEST_F(Window, AttackNumbersAndOutOfRangeDashes) {
  x_->unit1.damage = 7;
  x_->unit1.hitChance = 65;
  x_->unit1.critChance = 3;
  x_->unit1.rangeMin = x_->unit1.rangeMax = 2;  // a bow, attacked from next door
  x_->unit2.damage = 8;
  x_->unit2.hitChance = 95;
  x_->unit2.critChance = 0;
  x_->unit1.shownHp = 12;
  x_->unit1.maxHp = 30;
  Draw();
  // Unit 1's range is exactly 2 at distance 1, so its damage, hit and critical at x 400 show
  // dashes, while unit 2's at x 630 show numbers, a critical of 0 included. At distance 2, unit
  // 1's numbers appear.
  EXPECT_EQ(TextAt(400, 75), "--");
  EXPECT_EQ(TextAt(400, 131), "--");
  EXPECT_EQ(TextAt(400, 185), "--");
  EXPECT_EQ(TextAt(630, 75), "8");
  EXPECT_EQ(TextAt(630, 131), "95");
  EXPECT_EQ(TextAt(630, 185), "0");
  EXPECT_EQ(TextAt(340, 225), "12");
  EXPECT_EQ(TextAt(400, 225), "30");
  x_->distance = 2;
  Draw();
  EXPECT_EQ(TextAt(400, 75), "7");
  EXPECT_EQ(TextAt(400, 131), "65");
}

TEST_F(Window, HpBarPieces) {
  x_->unit1.maxHp = 30;
  x_->unit1.shownHp = 12;
  Draw();
  // Enemy colours: left end, middle, right end and fill at x 234, 240, 244, 251.
  EXPECT_TRUE(HasPieceAt({234, 546, 5, 20}, 271, 272));
  // For maxHp 30 the bar has 28 three-pixel middle pieces between two five-pixel ends: 5 + 28 × 3
  // + 5 = 94 pixels. The fill draws one three-pixel piece per shown HP point, 12 pieces from x 273
  // to 306.
  EXPECT_EQ(Pieces({240, 546, 3, 20}).size(), 28u);
  EXPECT_TRUE(HasPieceAt({244, 546, 5, 20}, 360, 272));  // 271 + 94 - 5
  const std::vector<Quad> fill = Pieces({251, 546, 3, 20});
  ASSERT_EQ(fill.size(), 12u);
  EXPECT_EQ(fill.front().dst.x, 273);
  EXPECT_EQ(fill.back().dst.x, 273 + 3 * 11);
  // Unit 2 in the ally colours: left end at 658, 20 fill pieces.
  EXPECT_TRUE(HasPieceAt({212, 546, 5, 20}, 658, 272));
  // Unit 2 at 20 of 20 HP gets 20 fill pieces.
  EXPECT_EQ(Pieces({229, 546, 3, 20}).size(), 20u);

  // Numbers from a damaged save draw a bounded bar and no negative HP.
  x_->unit1.maxHp = 2000000000;
  x_->unit1.shownHp = -5;
  Draw();
  EXPECT_LE(Pieces({240, 546, 3, 20}).size(), 200u);
  EXPECT_TRUE(Pieces({251, 546, 3, 20}).empty());
}

TEST_F(Window, HealForecastShowsTheHealThatHappens) {
  x_->targetKind = kTargetAlly;
  x_->unit2.weaponKind = ITEM_HEAL_STAFF;
  x_->unit1.shownHp = 5;
  x_->unit1.maxHp = 20;
  x_->unit2.attack = 14;  // staff power 10 + MAG 4
  x_->unit2.damage = 11;  // less the ally's RES 3
  Draw();
  // The after-heal number adds damage 11, not attack 14, to the shown HP: 5 + 11 = 16, while 15 +
  // 11 = 26 is held at maxHp 20.
  EXPECT_EQ(TextAt(340, 241), "5");
  EXPECT_EQ(TextAt(420, 241), "16");
  x_->unit1.shownHp = 15;
  Draw();
  EXPECT_EQ(TextAt(420, 241), "20");
}

TEST_F(Window, ReactionTextOnlyForTheWhiteRibbon) {
  CPlayerCharacter* dancer = Deploy(10, 5, 5);
  Give(dancer, kWhiteRibbon);
  x_->targetKind = kTargetAlly;
  x_->unit2.weaponKind = ITEM_ACCESSORY;
  x_->unit2.equipped = dancer->equipped;
  // The White Ribbon's index goes into unit2.equipped, which the window reads to decide on the
  // re-action text at (310, 242).
  Draw();
  EXPECT_EQ(TextAt(310, 242), "→再行動");
  x_->unit2.equipped = 9999;  // no such item: no text, nothing read
  Draw();
  EXPECT_EQ(TextAt(310, 242), "(none)");
}

TEST_F(Window, SlidePiecesInTheForecastAndTheExchange) {
  x_->state = EXCHANGE_NONE;
  // After thirty draws in the forecast state the slides stand at 110, 490 and 525 with emblem
  // alpha 255, and no streak is drawn outside the exchange.
  for (int32_t f = 0; f < 30; ++f) Draw();
  EXPECT_EQ(x_->panelSlide[1], 110);  // the emblem
  EXPECT_EQ(x_->emblemAlpha, 255);
  EXPECT_EQ(x_->panelSlide[2], 490);
  EXPECT_EQ(x_->panelSlide[4], 525);
  EXPECT_TRUE(Pieces(kStreak).empty());

  x_->state = EXCHANGE_FIRST_ACTION;
  x_->frame = 9;
  // In the first action, frame 9 leaves panel 2 where the forecast put it and draws one streak.
  // Frame 10 moves panel 2 left by 50 to 440 and panel 4 right by 50 to 575.
  Draw();
  EXPECT_EQ(x_->panelSlide[2], 490);
  EXPECT_EQ(Pieces(kStreak).size(), 1u);
  EXPECT_EQ(x_->panelSlide[7], -400 + 45);
  x_->frame = 10;
  Draw();
  EXPECT_EQ(x_->panelSlide[2], 440);
  EXPECT_EQ(x_->panelSlide[4], 575);

  // No streak for a heal.
  x_->targetKind = kTargetAlly;
  x_->unit2.weaponKind = ITEM_HEAL_STAFF;
  // With an ally target and a heal staff in unit2, the same state and frame draw no streak.
  Draw();
  EXPECT_TRUE(Pieces(kStreak).empty());
}

TEST_F(Window, ExperiencePanelDigitsAndBar) {
  x_->state = EXCHANGE_EXPERIENCE;
  x_->unit2.exp = 7;
  x_->expGain = 12;
  // Exp 7 draws a single 7 in the ones place at x 381 and no digit at all in the tens place at x
  // 362. Each digit's source x is 19 × digit. The bar draws one two-pixel piece per experience
  // point, 7 here, and the gain 12 is drawn as text.
  Draw();
  EXPECT_TRUE(HasPieceAt({0, 450, 366, 96}, 300, 300));
  EXPECT_TRUE(HasPieceAt({7 * 19, 546, 19, 28}, 381, 351));
  for (int32_t d = 0; d < 10; ++d) EXPECT_FALSE(HasPieceAt({19.0f * d, 546, 19, 28}, 362, 351));
  EXPECT_EQ(Pieces({209, 546, 2, 18}).size(), 7u);
  EXPECT_EQ(TextAt(590, 310), "12");
  x_->unit2.exp = 43;
  Draw();
  // At 43 both places fill: 4 at x 362 and 3 at x 381.
  EXPECT_TRUE(HasPieceAt({4 * 19, 546, 19, 28}, 362, 351));
  EXPECT_TRUE(HasPieceAt({3 * 19, 546, 19, 28}, 381, 351));
}

TEST_F(Window, LevelPanelDigits) {
  // Digit d's source sits at x 368 + 41 × d on the sheet.
  auto digit = [](int32_t d) { return LunaRect{368.0f + 41 * d, 520, 41, 50}; };
  x_->state = EXCHANGE_LEVEL_PANEL;
  // unit2.level holds the new level. Before frame 20 the panel shows the old level, 10 - 1 = 9, in
  // the ones place at x 480. From frame 20 it also shows the new 10 at x 630 and 670.
  x_->unit2.level = 10;
  x_->frame = 19;
  Draw();
  EXPECT_TRUE(HasPieceAt(digit(9), 480, 360));
  EXPECT_FALSE(HasPieceAt(digit(1), 630, 360));  // the new level from frame 20
  x_->frame = 20;
  Draw();
  EXPECT_TRUE(HasPieceAt(digit(1), 630, 360));
  EXPECT_TRUE(HasPieceAt(digit(0), 670, 360));
  x_->unit2.level = 20;
  Draw();
  // At level 20 the old level 19 fills both places, 1 at x 440 and 9 at x 480, and the new tens
  // digit 2 sits at x 630.
  EXPECT_TRUE(HasPieceAt(digit(1), 440, 360));
  EXPECT_TRUE(HasPieceAt(digit(9), 480, 360));
  EXPECT_TRUE(HasPieceAt(digit(2), 630, 360));
}

TEST_F(Window, StatPanelPassesOverStatsThatDidNotRise) {
  x_->state = EXCHANGE_STAT_PANEL;
  x_->unit2.RES = 6;
  x_->levelUpFlags[4] = 1;  // only RES rises
  std::vector<int32_t> framesDrawn;
  bool soundAt130 = false;
  // Each pass adds one to the frame before drawing, yet the recorded frames jump by 20 after frame
  // 10. The draw itself moves the frame past the rest of a 20-frame slot whose stat did not rise.
  // The 200-pass guard ends the loop if the frame never reaches 131.
  for (int32_t guard = 0; guard < 200 && x_->frame < 131; ++guard) {
    ++x_->frame;
    framesDrawn.push_back(x_->frame);
    Draw();
    // The flag is overwritten on every frame that plays a sound. It ends true only if the last
    // such frame is 130 and that frame plays SE_PARAMETERUP alone.
    if (!sounds_.empty()) soundAt130 = framesDrawn.back() == 130 && sounds_ ==
                                       std::vector<int32_t>{SE_PARAMETERUP};
  }
  // Frames 1-9 wait; STR, MAG, SKL, SPD, LUK and DEF take one frame each.
  const std::vector<int32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 50, 70, 90, 110, 130,
                                         131};
  EXPECT_EQ(framesDrawn, expected);
  EXPECT_TRUE(soundAt130);
  // A piece at (635, 518), which is 466 plus two 26-pixel rows, and a 7 at (600, 533), one above
  // the RES of 6, are drawn; a 0 is drawn at (450, 481).
  EXPECT_TRUE(HasPieceAt({318, 546, 50, 34}, 635, 466 + 26 * 2));
  EXPECT_EQ(TextAt(600, 533), "7");
  EXPECT_EQ(TextAt(450, 481), "0");
}

// The frame that enters the level-up title draws it before its first frame
// sets the letters up; in a program that has shown no title yet they stand
// on the title's line too, not at the top of the screen.
TEST_F(Window, LevelUpTitleFirstDrawnOnItsLine) {
  // A new record rather than g_CombatExchange, so no earlier title frame has set the letters. The
  // first letter at x 400 and the piece at x 771 must still be drawn on y 350.
  CombatExchange fresh;
  fresh.firstStriker = 1;
  fresh.targetKind = kTargetEnemy;
  fresh.state = EXCHANGE_LEVEL_UP;
  fresh.frame = 0;
  x_ = &fresh;
  Draw();
  EXPECT_TRUE(HasPieceAt({0, 574, 54, 77}, 400, 350));
  EXPECT_TRUE(HasPieceAt({371, 572, 35, 79}, 771, 350));
  // x_ is pointed back at the global before fresh goes out of scope, so the fixture never keeps a
  // pointer to the ended local record.
  x_ = &g_CombatExchange;
}

TEST_F(Window, LevelUpTitleLettersBounce) {
  x_->state = EXCHANGE_LEVEL_UP;
  x_->frame = 1;
  Draw();
  // On frame 1 letter 0 takes its first step: a speed of -8 plus 0.5 gives -7.5, applied to y 350.
  // The piece at x 771 stays on the line.
  EXPECT_FLOAT_EQ(x_->titleLetterY[0], 350.0f - 7.5f);
  EXPECT_FLOAT_EQ(x_->titleLetterY[1], 350.0f);  // letter 1 starts on frame 5
  EXPECT_TRUE(HasPieceAt({371, 572, 35, 79}, 771, 350));
  // Drawing frames 2 to 40 takes letter 0 through its rise and its bounce.
  for (x_->frame = 2; x_->frame <= 40; ++x_->frame) Draw();
  // Speed -8 rising by 0.5 passes 7 on the 31st step and bounces back.
  EXPECT_LT(x_->titleLetterSpeed[0], 0.0f);
}

}  // namespace
