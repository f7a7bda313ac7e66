// The combat window, drawn after the frame's update in the forecast, the
// player's exchange and an enemy's exchange.
#include "battle/combat/combat_window.h"

#include <algorithm>
#include <cstdint>

#include "assets/font_table.h"
#include "assets/sound_table.h"
#include "battle/combat/combat_exchange.h"
#include "battle/combat/combat_rules.h"
#include "battle/items/item.h"
#include "battle/units/unit_draw.h"

namespace {

// Every Piece draws from this sheet. Pieces and most text use kZ; weapon names and the stat
// panel's numbers use kZText.
constexpr int32_t kBattleSheet = 37;
constexpr float kZ = 32787.0f;
constexpr float kZText = 32767.0f;
// HP bars longer than this many pieces are not drawn further (only numbers
// from a damaged stage or save get there).
constexpr int32_t kMaxBarPieces = 200;
// DrawDancePanel shows the re-action line only when the equipped party item has this id.
constexpr int32_t kPartyItemReaction = 60;

uint32_t Faded(int32_t alpha) {
  // The alpha is clamped into the top byte, and the other three bytes are 0xFF. For example, 300
  // gives 0xFFFFFFFF and −5 gives 0x00FFFFFF.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  return (a << 24) | 0xFFFFFFu;
}

uint32_t WindowColor(const CombatExchange& exchange) { return Faded(exchange.windowAlpha); }

// A piece of the battle sheet at its source size.
void Piece(LunaRect src, float x, float y, uint32_t color, float z = kZ) {
  // The destination takes the source's width and height, so a piece is never scaled.
  DrawSlotQuad(kBattleSheet, {x, y, src.w, src.h}, z, src, color);
}

void RaiseWindowAlpha(CombatExchange& exchange) {
  // The window fades in by 20 on each draw. From 0 it reaches 240 after 12 draws and 255 on the
  // 13th.
  exchange.windowAlpha = std::min(exchange.windowAlpha + 20, 255);
}

// Moves value by step toward target without passing it.
void SlideToward(int32_t& value, int32_t step, int32_t target) {
  // For example, 0 toward 110 in steps of 16 goes 16, 32, …, 96 and then stops at 110.
  if (value < target) value = std::min(value + step, target);
  if (value > target) value = std::max(value - step, target);
}

// A portrait: 200 x 200 from the face sheet of the unit's faction.
void DrawFace(const CombatUnitInfo& unit, float x, float y) {
  // Faction 1 uses slot 52, faction 2 uses slot 51, and any other faction uses slot 50.
  int32_t slot = 50;
  if (unit.faction == 1) slot = 52;
  if (unit.faction == 2) slot = 51;
  DrawSlotQuad(slot, {x, y, 200, 200}, kZ,
               {static_cast<float>(unit.faceU), static_cast<float>(unit.faceV), 200, 200}, kWhite);
}

// The HP bar: the frame for maxHp, the fill for shownHp. allyColours picks
// the ally pieces of the sheet; frameX is the left end's x.
void DrawHpBar(const CombatUnitInfo& unit, bool allyColours, float frameX, uint32_t color) {
  // Each HP point is one 3-pixel piece. The frame is a 5-pixel left cap, maxHp − 2 middle pieces
  // and a right cap. For example, maxHp 20 puts 18 middle pieces from frameX + 5 and the right cap
  // at frameX + 59, and the fill's 20 pieces start at frameX + 2. With maxHp below 3 no middle
  // piece is drawn.
  const float u = allyColours ? 212.0f : 234.0f;
  const int32_t maxHp = std::clamp(unit.maxHp, 0, kMaxBarPieces);
  const int32_t shown = std::clamp(unit.shownHp, 0, kMaxBarPieces);
  constexpr float y = 272.0f;
  Piece({u, 546, 5, 20}, frameX, y, color);
  for (int32_t i = 0; i < maxHp - 2; ++i) Piece({u + 6, 546, 3, 20}, frameX + 5 + 3 * i, y, color);
  Piece({u + 10, 546, 5, 20}, frameX - 1 + 3 * maxHp, y, color);
  for (int32_t i = 0; i < shown; ++i) Piece({u + 17, 546, 3, 20}, frameX + 2 + 3 * i, y, color);
}

// Damage, hit and critical chance in a column; "--" when the unit cannot
// reach the other.
void DrawOdds(const CombatUnitInfo& unit, int32_t x, bool reaches, uint32_t color) {
  // The three rows share one x, so both units' columns line up.
  const int32_t values[3] = {unit.damage, unit.hitChance, unit.critChance};
  const int32_t rows[3] = {75, 131, 185};
  for (int32_t i = 0; i < 3; ++i) {
    if (reaches) {
      DrawFontNumber(FONT_BLACK20, values[i], x, rows[i], kZ, color);
    } else {
      DrawFontText(FONT_BLACK20, "--", x, rows[i], kZ, color);
    }
  }
}

// True when the first action of the exchange is a weapon strike (the streak
// follows it).
bool FirstActionIsStrike(const CombatExchange& exchange) {
  // The two phases test different sets of kinds. The enemy's first action counts as a strike
  // unless it uses one of the two staves, and the player's unless it uses a support kind.
  if (exchange.firstStriker == 0) {
    const int32_t kind = exchange.unit1.weaponKind;
    return kind != ITEM_HEAL_STAFF && kind != ITEM_OTHER_STAFF;
  }
  return !IsSupportWeaponKind(exchange.unit2.weaponKind);
}

void DrawSlidePieces(CombatExchange& exchange) {
  // panelSlide holds (x, y) pairs. The emblem and the streak move only in y and the side pieces
  // only in x, and each moves once per draw rather than per update. The emblem's alpha rises by 15
  // per draw, so it reaches 255 after 17 draws.
  int32_t* slide = exchange.panelSlide;
  // The emblem rises into place and fades in.
  SlideToward(slide[1], 16, 110);
  exchange.emblemAlpha = std::min(exchange.emblemAlpha + 15, 255);
  Piece({725, 56, 229, 144}, static_cast<float>(slide[0]), static_cast<float>(slide[1]),
        Faded(exchange.emblemAlpha));

  // The side pieces close in for the forecast and leave during an exchange.
  if (exchange.state == EXCHANGE_NONE) {
    SlideToward(slide[2], 35, 490);
    SlideToward(slide[4], 35, 525);
  } else if (exchange.frame >= 10) {
    SlideToward(slide[2], 50, -300);
    SlideToward(slide[4], 50, 1525);
  }
  const uint32_t color = WindowColor(exchange);
  Piece({954, 0, 57, 66}, static_cast<float>(slide[2]), static_cast<float>(slide[3]), color);
  Piece({954, 66, 46, 67}, static_cast<float>(slide[4]), static_cast<float>(slide[5]), color);

  if (exchange.state == EXCHANGE_FIRST_ACTION && FirstActionIsStrike(exchange)) {
    SlideToward(slide[7], 45, 905);
    Piece({720, 0, 5, 383}, static_cast<float>(slide[6]), static_cast<float>(slide[7]), color);
  }
}

// Both layouts of a support action: panels, name plates, names, the item.
void DrawSupportFrame(CombatExchange& exchange) {
  // Unit 1's name is drawn on the left and unit 2's on the right, together with unit 2's item. All
  // of it fades in with the window.
  RaiseWindowAlpha(exchange);
  const uint32_t color = WindowColor(exchange);
  Piece({406, 571, 226, 433}, 626, 0, color);
  Piece({406, 571, 226, 433}, 217, 0, color);
  Piece({0, 833, 275, 79}, 554, 199, color);
  Piece({0, 912, 275, 79}, 240, 199, color);
  Piece({275, 833, 90, 31}, 209, 220, color);
  DrawFontText(FONT_WHITE18, exchange.unit1.name, 290, 206, kZ, color);
  DrawFontText(FONT_WHITE18, exchange.unit2.name, 690, 206, kZ, color);
  DrawFontText(FONT_BLACK20, exchange.unit2.weaponName, 610, 242, kZ, color);
  DrawSupportFaces(exchange);
}

// One digit piece of a strip whose digits stand side by side.
void Digit(float stripX, float stripY, float w, float h, int32_t digit, float x, float y) {
  // The strip holds digits 0–9 side by side, each w wide. For example, w 19 and digit 7 read from
  // stripX + 133.
  Piece({stripX + w * static_cast<float>(digit % 10), stripY, w, h}, x, y, kWhite);
}

void DrawExperiencePanel(CombatExchange& exchange) {
  // The panel's position is recorded on every draw. The count is clamped to 0..99; the tens digit
  // appears only from 10, and the bar is 2 pixels per point, so 50 points give a 100-pixel bar.
  exchange.panelPositions[0] = 300;
  exchange.panelPositions[1] = 300;
  Piece({0, 450, 366, 96}, 300, 300, kWhite);
  const int32_t exp = std::clamp(exchange.unit2.exp, 0, 99);
  if (exp >= 10) Digit(0, 546, 19, 28, exp / 10, 362, 351);
  Digit(0, 546, 19, 28, exp % 10, 381, 351);
  for (int32_t i = 0; i < exp; ++i) Piece({209, 546, 2, 18}, 413.0f + 2 * i, 355, kWhite);
  DrawFontNumber(FONT_WHITE18, exchange.expGain, 590, 310, kZ, kWhite);
}

void DrawLevelUpTitle(CombatExchange& exchange) {
  struct Letter {
    LunaRect src;
    float offset;
    int32_t firstFrame;
  };
  // The letters start their jumps at frames 1, 5, …, 35. Each letter is still drawn before its
  // start, resting at its y.
  static constexpr Letter kLetters[8] = {
      {{0, 574, 54, 77}, 0, 1},      {{54, 590, 50, 61}, 54, 5},
      {{104, 590, 58, 61}, 104, 10}, {{162, 590, 51, 61}, 162, 15},
      {{213, 574, 40, 77}, 213, 20}, {{253, 574, 65, 77}, 253, 25},
      {{318, 590, 53, 73}, 318, 30}, {{371, 572, 35, 79}, 371, 35},
  };
  // Frame 1 resets every letter to y 350 with an upward speed of −8.
  if (exchange.frame == 1) {
    exchange.panelPositions[2] = 400;
    exchange.panelPositions[3] = 350;
    for (int32_t i = 0; i < 8; ++i) {
      exchange.titleLetterY[i] = 350.0f;
      exchange.titleLetterSpeed[i] = -8.0f;
    }
  }
  for (int32_t i = 0; i < 8; ++i) {
    // Each letter jumps and bounces, the later ones a little after.
    if (exchange.frame >= kLetters[i].firstFrame) {
      float& speed = exchange.titleLetterSpeed[i];
      // Gravity adds 0.5 per frame. Starting from −8, the speed passes 7 after 31 frames, at 7.5,
      // when the letter is back at y 350. The speed then flips to −6.0, so each bounce is lower
      // than the last.
      speed += 0.5f;
      exchange.titleLetterY[i] += speed;
      if (speed > 7.0f) speed *= -0.8f;
    }
    Piece(kLetters[i].src, 400.0f + kLetters[i].offset, exchange.titleLetterY[i], kWhite);
  }
}

// A level in 41 x 50 digits: the tens only from 10 on.
void DrawLevel(int32_t level, float tensX, float onesX) {
  // Digit takes each digit modulo 10, so a level of 100 or more shows only its last two digits;
  // for example, 123 shows 2 and 3.
  level = std::max(level, 0);
  if (level >= 10) Digit(368, 520, 41, 50, level / 10, tensX, 360);
  Digit(368, 520, 41, 50, level % 10, onesX, 360);
}

void DrawLevelPanel(CombatExchange& exchange) {
  exchange.panelPositions[4] = 300;
  exchange.panelPositions[5] = 350;
  Piece({366, 450, 436, 70}, 300, 350, kWhite);
  const int32_t level = exchange.unit2.level;
  // UpdateLevelUp has already raised the level, so level − 1 is the old one. The new level appears
  // from frame 20 of the level panel and throughout the stat panel, whose frames count anew.
  DrawLevel(level - 1, 440, 480);
  if (exchange.state == EXCHANGE_STAT_PANEL || exchange.frame >= 20) DrawLevel(level, 630, 670);
}

// The stat panel reveals the risen stats one after another; a stat that did
// not rise is passed over on its own reveal frame.
void DrawStatPanel(CombatExchange& exchange) {
  exchange.panelPositions[6] = 355;
  exchange.panelPositions[7] = 440;
  // The 170-pixel-high source is drawn 178 pixels high.
  DrawSlotQuad(kBattleSheet, {355, 440, 354, 178}, kZ, {0, 663, 354, 170}, kWhite);
  const CombatUnitInfo& unit = exchange.unit2;
  struct Row {
    int32_t value;
    int32_t x, y;
    int32_t revealFrame;
    int32_t flag;
  };
  // The rows are in screen order: STR, MAG, SKL and SPD on the left, then LUK, DEF, RES and HP on
  // the right. Each row's flag index follows the growth order, and the rows are revealed every 20
  // frames from 10 to 150.
  const Row rows[8] = {
      {unit.STR, 450, 481, 10, 0},  {unit.MAG, 450, 507, 30, 1},  {unit.SKL, 450, 533, 50, 5},
      {unit.SPD, 450, 559, 70, 6},  {unit.LUK, 600, 481, 90, 2},  {unit.DEF, 600, 507, 110, 3},
      {unit.RES, 600, 533, 130, 4}, {unit.maxHp, 600, 559, 150, 7},
  };
  for (const Row& row : rows) {
    const bool shownRisen = exchange.levelUpFlags[row.flag] != 0 && exchange.frame >= row.revealFrame;
    // The record's stats are not raised yet, since FinishCombatExchange raises the unit's own, so
    // a revealed risen stat is shown as one more.
    const int32_t value = shownRisen ? ClampToInt32(static_cast<int64_t>(row.value) + 1) : row.value;
    DrawFontNumber(FONT_BLACK20, value, row.x, row.y, kZText, kWhite);
  }
  for (int32_t i = 0; i < 8; ++i) {
    const Row& row = rows[i];
    // A risen row gets its arrow and, on its own reveal frame, a sound. An unrisen row moves frame
    // to one before the next reveal, which the next update then reaches. For example, MAG not
    // risen at 30 sets 49, and the next frame is 50 for SKL. After a decide jump to 150, only the
    // HP row can play its sound.
    if (exchange.frame < row.revealFrame) break;
    if (exchange.levelUpFlags[row.flag] != 0) {
      const float x = i < 4 ? 485.0f : 635.0f;
      Piece({318, 546, 50, 34}, x, 466.0f + 26.0f * static_cast<float>(i % 4), kWhite);
      if (exchange.frame == row.revealFrame) PlaySe(SE_PARAMETERUP);
    } else if (exchange.frame == row.revealFrame && i < 7) {
      exchange.frame = rows[i + 1].revealFrame - 1;
      return;
    }
  }
}

}  // namespace

void DrawCombatWindow(CombatExchange& exchange) {
  // These are written on every draw: unit 2's panel at x 559 and unit 1's at x 150, the same x the
  // attack panel's pieces use.
  exchange.unitPanelPositions[0] = 559;
  exchange.unitPanelPositions[1] = 0;
  exchange.unitPanelPositions[2] = 150;
  exchange.unitPanelPositions[3] = 0;

  const bool byPlayer = exchange.firstStriker == 1;
  const bool onAlly = exchange.targetKind == kTargetAlly;
  const int32_t kind = exchange.unit2.weaponKind;
  // The trap slot is tested before the weapon kind. Enemy-phase exchanges and player strikes fall
  // through to the attack panel, and the state overlays below are drawn on top of any panel.
  if (exchange.trapSlot >= 0 && byPlayer) {
    DrawTrapPanel(exchange);
  } else if (kind == ITEM_HEAL_STAFF && byPlayer && onAlly) {
    DrawHealPanel(exchange);
  } else if (kind == ITEM_ACCESSORY && byPlayer && onAlly) {
    DrawDancePanel(exchange);
  } else if (kind == ITEM_OTHER_STAFF && byPlayer) {
    Piece({275, 864, 106, 54}, 626, 0, WindowColor(exchange));
  } else {
    DrawAttackPanel(exchange);
  }

  switch (exchange.state) {
    case EXCHANGE_EXPERIENCE:
      DrawExperiencePanel(exchange);
      break;
    case EXCHANGE_LEVEL_UP:
      DrawLevelUpTitle(exchange);
      break;
    case EXCHANGE_LEVEL_PANEL:
      DrawLevelPanel(exchange);
      break;
    case EXCHANGE_STAT_PANEL:
      DrawLevelPanel(exchange);
      DrawStatPanel(exchange);
      break;
    default:
      break;
  }
}

void DrawAttackPanel(CombatExchange& exchange) {
  RaiseWindowAlpha(exchange);
  const uint32_t color = WindowColor(exchange);
  const CombatUnitInfo& unit1 = exchange.unit1;
  const CombatUnitInfo& unit2 = exchange.unit2;

  Piece({360, 0, 360, 450}, 150, 0, color);
  // Unit 1's bar uses the ally colours when it is an ally, and unit 2's when it comes from the
  // player list. Unit 1's odds turn to "--" outside its range; unit 2's are always numbers.
  DrawHpBar(unit1, exchange.targetKind == kTargetAlly, 271, color);
  DrawFontNumber(FONT_BLACK20, unit1.shownHp, 340, 225, kZ, color);
  DrawFontNumber(FONT_BLACK20, unit1.maxHp, 400, 225, kZ, color);
  DrawOdds(unit1, 400, InWeaponRange(exchange.distance, unit1.rangeMin, unit1.rangeMax), color);
  DrawFontText(FONT_WHITE18, unit1.name, 230, 203, kZ, color);
  // The weapon names use kWhite instead of the window colour, so they do not fade in with it.
  DrawFontText(FONT_BLACK20, unit1.weaponName, 350, 17, kZText, kWhite);

  Piece({0, 0, 360, 450}, 559, 0, color);
  DrawHpBar(unit2, exchange.unit2Side == 0, 658, color);
  DrawFontNumber(FONT_BLACK20, unit2.shownHp, 660, 225, kZ, color);
  DrawFontNumber(FONT_BLACK20, unit2.maxHp, 720, 225, kZ, color);
  DrawOdds(unit2, 630, true, color);
  DrawFontText(FONT_WHITE18, unit2.name, 770, 203, kZ, color);
  DrawFontText(FONT_BLACK20, unit2.weaponName, 610, 17, kZText, kWhite);

  DrawCombatFaces(exchange);
  DrawSlidePieces(exchange);
}

void DrawHealPanel(CombatExchange& exchange) {
  DrawSupportFrame(exchange);
  const uint32_t color = WindowColor(exchange);
  const CombatUnitInfo& ally = exchange.unit1;
  // The heal restores unit 2's damage (staff power + MAG - the ally's RES).
  const int64_t healed = static_cast<int64_t>(ally.shownHp) + exchange.unit2.damage;
  DrawFontNumber(FONT_BLACK20, ally.shownHp, 340, 241, kZ, color);
  DrawFontText(FONT_BLACK20, "→", 380, 241, kZ, color);
  DrawFontNumber(FONT_BLACK20, healed > ally.maxHp ? ally.maxHp : static_cast<int32_t>(healed),
                 420, 241, kZ, color);
}

void DrawDancePanel(CombatExchange& exchange) {
  DrawSupportFrame(exchange);
  // With no item at that slot, only the frame is drawn.
  const Item* item = PartyItemAt(exchange.unit2.equipped);
  if (item != nullptr && item->id == kPartyItemReaction) {
    DrawFontText(FONT_BLACK20, "→再行動", 310, 242, kZ, WindowColor(exchange));
  }
}

void DrawTrapPanel(CombatExchange& exchange) {
  RaiseWindowAlpha(exchange);
  const uint32_t color = WindowColor(exchange);
  // A trap targets a cell, so only the actor's side of the support layout is drawn.
  Piece({406, 571, 226, 433}, 626, 0, color);
  Piece({0, 833, 275, 79}, 554, 199, color);
  DrawFontText(FONT_BLACK20, exchange.unit2.trapItemName, 610, 242, kZ, color);
  DrawActorFace(exchange);
}

void DrawCombatFaces(CombatExchange& exchange) {
  // These x positions match the attack panel's layout; the support layout's faces are drawn
  // further in.
  DrawFace(exchange.unit1, 149, 0);
  DrawFace(exchange.unit2, 731, 0);
}

void DrawSupportFaces(CombatExchange& exchange) {
  DrawFace(exchange.unit1, 230, 0);
  DrawFace(exchange.unit2, 640, 0);
}

void DrawActorFace(CombatExchange& exchange) { DrawFace(exchange.unit2, 640, 0); }
