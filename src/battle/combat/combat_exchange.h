// The combat record: one attack, heal, re-action or trap placement between
// two units, from the forecast to the result.
//
// Unit 1 is the target of a player's action (an enemy, or the ally healed or
// allowed to act again), or the attacking enemy in the enemy phase; unit 2 is
// always a player unit: the actor of the player's action or the defender in
// the enemy phase.
#pragma once

#include <cstdint>
#include <string>

// One unit's block of the record, copied from the unit and its equipped item.
struct CombatUnitInfo {
  std::string name;
  int32_t cellX = 0;
  int32_t cellY = 0;
  int32_t level = 0;
  int32_t exp = 0;        // unit 2: the EXP shown while it counts up
  int32_t expTarget = 0;  // unit 2: the EXP the count runs to
  int32_t maxHp = 10;
  int32_t shownHp = 10;   // counted toward hpAfter in the window
  int32_t hpAfter = 0;    // the HP the current strike or heal leads to
  int32_t STR = 0;
  int32_t MAG = 0;
  int32_t LUK = 0;
  int32_t DEF = 0;
  int32_t RES = 0;
  int32_t SKL = 0;
  int32_t SPD = 0;
  int32_t move = 0;
  int32_t equipped = 0;
  std::string weaponName;
  std::string trapItemName;  // unit 2: the trap item chosen for the trap command
  int32_t power = 0;
  int32_t weaponCritical = 0;
  int32_t weaponHit = 0;
  int32_t rangeMax = 0;
  int32_t rangeMin = 0;
  int32_t weaponKind = 0;
  int32_t damage = 0;  // unit 2 in a heal: the HP it restores
  int32_t faction = 0;
  int32_t faceU = 0;
  int32_t faceV = 0;
  int32_t hitChance = 0;   // 0..100 against the other unit
  int32_t critChance = 0;  // 0..100 against the other unit
  int32_t attack = 0;
  int32_t hit = 0;
  int32_t critical = 0;
  int32_t avoid = 0;
};

// targetKind values.
constexpr int32_t kTargetAlly = 0;
constexpr int32_t kTargetEnemy = 1;
constexpr int32_t kTargetTrapCell = 3;

// Exchange states.
enum ExchangeState : int32_t {
  EXCHANGE_NONE = 0,
  EXCHANGE_FIRST_ACTION = 1,
  EXCHANGE_COUNTER = 2,
  EXCHANGE_EXPERIENCE = 6,
  EXCHANGE_LEVEL_UP = 7,
  EXCHANGE_LEVEL_PANEL = 8,
  EXCHANGE_STAT_PANEL = 9,
};

struct CombatExchange {
  CombatExchange();
  ~CombatExchange();

  int32_t frame = 0;         // frames in the current state
  int32_t targetKind = 0;    // unit 1 is: 1 an enemy, 0 an ally, 3 no unit (trap)
  int32_t unit2Side = 0;     // unit 2 comes from the player list
  uint8_t levelUpPending = 0;
  int32_t firstStriker = 0;  // 1: unit 2 (the player) acts first; 0: unit 1 (enemy phase)
  int32_t distance = 99;     // Manhattan distance between the two units
  int32_t trapSlot = -1;     // unit 2's chosen trap slot
  int32_t unit1Id = 0;       // an enemy's listIndex or an ally's id
  int32_t unit2Id = 0;       // the player's id
  CombatUnitInfo unit1;
  CombatUnitInfo unit2;
  uint8_t levelUpFlags[8] = {};  // per growth rate: that stat rises
  int32_t growth[8] = {};        // unit 2's growth rates: STR MAG LUK DEF RES SKL SPD HP
  // The level-up title's letters rest at y 350 until their first bounce (the
  // title's first frame is drawn before its letters are set up).
  float titleLetterY[8] = {350, 350, 350, 350, 350, 350, 350, 350};
  float titleLetterSpeed[8] = {};
  uint8_t strikeDone = 0;
  uint8_t criticalHit = 0;
  uint8_t strikeHit = 0;
  uint8_t unit2Connected = 0;  // unit 2 hit, healed or let act again in this exchange
  int32_t expGain = 0;
  int32_t state = 0;           // ExchangeState
  int32_t previousState = 0;
  int32_t panelPositions[8] = {};  // experience, level-up title, level and stat panels (x, y)
  int32_t panelSlide[8] = {};      // emblem, left piece, right piece, streak (x, y)
  int32_t emblemAlpha = 0;
  int32_t windowAlpha = 0;
  int32_t unitPanelPositions[4] = {};  // unit 2's and unit 1's panel (x, y)
};
extern CombatExchange g_CombatExchange;

// Puts the combat window's panels at their slide-in start.
void ResetCombatWindowLayout();
// Clears the record's numbers between battles (StartBattle).
void ResetCombatExchange(CombatExchange& exchange);
// Fills both unit blocks from the units and works out damage, hit and
// critical chance for each side.
void SetupCombatExchange(CombatExchange& exchange);
// Battle phase 7.
void UpdateCombatForecast(CombatExchange& exchange);
// Battle phase 8, and an enemy's exchange inside phase 12.
void UpdateCombatExchange(CombatExchange& exchange);
// Writes the result back to the units, ends the action and clears the
// record's per-exchange values.
void FinishCombatExchange(CombatExchange& exchange);

// The four actions of an exchange; each works on the record's frame and sets
// strikeDone once it has finished.
void ResolveSecondUnitStrike(CombatExchange& exchange);
void ResolveFirstUnitStrike(CombatExchange& exchange);
void ResolveHeal(CombatExchange& exchange);
void ResolveDance(CombatExchange& exchange);
