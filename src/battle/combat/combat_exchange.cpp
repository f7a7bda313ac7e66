// The combat record, its set-up and the forecast (battle phase 7).
#include "battle/combat/combat_exchange.h"

#include <cstdlib>
#include <limits>

#include "assets/sound_table.h"
#include "battle/combat/combat_rules.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/player_commands.h"
#include "input/input.h"

// This one global record is shared by the forecast, the enemy turn and the exchange update.
CombatExchange g_CombatExchange;

// Every number starts as the reset leaves it; the strings start empty.
CombatExchange::CombatExchange() = default;
CombatExchange::~CombatExchange() = default;

// Saturates instead of wrapping, e.g. 3000000000 becomes 2147483647.
int32_t ClampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Enemy AI scoring adds its defence-versus-attack term only for players whose weapon is not one of
// these kinds.
bool IsSupportWeaponKind(int32_t kind) {
  return kind == ITEM_HEAL_STAFF || kind == ITEM_OTHER_STAFF || kind == ITEM_ACCESSORY;
}

// Both ends are inclusive: with range 1..2, distance 2 is in range and 3 is not.
bool InWeaponRange(int32_t distance, int32_t rangeMin, int32_t rangeMax) {
  return distance >= rangeMin && distance <= rangeMax;
}

// Matches the enemy's listIndex field, not its position in the vector, and returns the first match
// or null.
CEnemyCharacter* CombatEnemy(int32_t listIndex) {
  for (CEnemyCharacter* enemy : g_BattleField.enemies) {
    if (enemy != nullptr && enemy->listIndex == listIndex) return enemy;
  }
  return nullptr;
}

// Looks up a player by id, returning the first match or null.
CPlayerCharacter* CombatPlayer(int32_t id) {
  for (CPlayerCharacter* player : g_BattleField.players) {
    if (player != nullptr && player->id == id) return player;
  }
  return nullptr;
}

// Unlike ResetCombatExchange, this leaves unit info, targets, distance and trapSlot untouched, so
// the data from SetupCombatExchange carries into the exchange.
void BeginCombatExchange(CombatExchange& exchange) {
  exchange.state = EXCHANGE_FIRST_ACTION;
  // The first update already counts as the state's first frame, so the
  // first strike's rolls are drawn once.
  exchange.previousState = EXCHANGE_FIRST_ACTION;
  exchange.frame = 0;
  exchange.strikeDone = 0;
  exchange.criticalHit = 0;
  exchange.strikeHit = 0;
  exchange.unit2Connected = 0;
  exchange.levelUpPending = 0;
  exchange.expGain = 0;
  for (uint8_t& f : exchange.levelUpFlags) f = 0;
}

void ResetCombatWindowLayout() {
  // Always writes the global record, whatever exchange the caller is using.
  static constexpr int32_t kSlideStart[8] = {422, 400, -50, 120, 1290, 140, 530, -400};
  for (int32_t i = 0; i < 8; ++i) g_CombatExchange.panelSlide[i] = kSlideStart[i];
  g_CombatExchange.emblemAlpha = 0;
  g_CombatExchange.windowAlpha = 0;
}

void ResetCombatExchange(CombatExchange& exchange) {
  exchange.frame = 0;
  exchange.previousState = 0;
  exchange.unit2Id = 0;
  exchange.levelUpPending = 0;
  exchange.strikeDone = 0;
  exchange.expGain = 0;
  // trapSlot -1 is the same "no trap" value that SetupCombatExchange tests with trapSlot >= 0.
  exchange.distance = 99;
  exchange.trapSlot = -1;
  for (float& s : exchange.titleLetterSpeed) s = 0.0f;
  for (int32_t& p : exchange.panelPositions) p = 0;
  for (uint8_t& f : exchange.levelUpFlags) f = 0;
  // A battle that ended by game over or the trial end may have left an
  // exchange half run: none of it carries into the next battle.
  exchange.state = EXCHANGE_NONE;
  exchange.unit2Connected = 0;
  exchange.criticalHit = 0;
  exchange.strikeHit = 0;
  // Each unit goes back to default values, except its three strings, which are moved aside and
  // back so they keep their text.
  for (CombatUnitInfo* unit : {&exchange.unit1, &exchange.unit2}) {
    std::string name = std::move(unit->name);
    std::string weaponName = std::move(unit->weaponName);
    std::string trapItemName = std::move(unit->trapItemName);
    *unit = CombatUnitInfo();
    unit->name = std::move(name);
    unit->weaponName = std::move(weaponName);
    unit->trapItemName = std::move(trapItemName);
  }
}

namespace {

// HP, EXP and level as the window may show them: never negative, and EXP
// within the 0..99 the count and its two digits work with.
void CopyUnit(CombatUnitInfo& info, const CBaseCharacter& unit) {
  // Values are clamped for display, e.g. EXP 130 becomes 99 and -5 becomes 0, and hpAfter starts
  // equal to the shown HP.
  info.name = unit.name;
  info.cellX = unit.cellX;
  info.cellY = unit.cellY;
  info.level = unit.level < 0 ? 0 : unit.level;
  info.exp = unit.exp < 0 ? 0 : (unit.exp > 99 ? 99 : unit.exp);
  info.maxHp = unit.maxHp < 0 ? 0 : unit.maxHp;
  info.shownHp = unit.hp < 0 ? 0 : unit.hp;
  info.hpAfter = info.shownHp;
  info.STR = unit.STR;
  info.MAG = unit.MAG;
  info.LUK = unit.LUK;
  info.DEF = unit.DEF;
  info.RES = unit.RES;
  info.SKL = unit.SKL;
  info.SPD = unit.SPD;
  info.move = unit.move;
  info.equipped = unit.equipped;
  info.faction = unit.faction;
  info.faceU = unit.faceU;
  info.faceV = unit.faceV;
  info.attack = unit.attack;
  info.hit = unit.hit;
  info.critical = unit.critical;
  info.avoid = unit.avoid;
}

void CopyWeapon(CombatUnitInfo& info, const Item& item) {
  info.weaponKind = item.kind;
  info.weaponName = item.name;
  info.power = item.attack;
  info.weaponCritical = item.critical;
  info.weaponHit = item.hit;
  info.rangeMax = item.rangeMax;
  info.rangeMin = item.rangeMin;
}

// When the player is missing, info keeps whatever it held before. Weapon fields change only when
// the equipped item is found.
void CopyPlayer(CombatUnitInfo& info, int32_t id) {
  const CPlayerCharacter* player = CombatPlayer(id);
  if (player == nullptr) return;
  CopyUnit(info, *player);
  if (const Item* item = PartyItemAt(player->equipped)) CopyWeapon(info, *item);
}

// 100 or more becomes 100, then 0 or less 0.
int32_t ClampChance(int64_t chance) {
  // The 100 test comes first: 140 gives 100, -3 gives 0 and 55 stays 55.
  if (chance >= 100) return 100;
  if (chance <= 0) return 0;
  return static_cast<int32_t>(chance);
}

// The attacker's damage, hit and critical chance against the defender.
void ComputeOdds(CombatUnitInfo& attacker, const CombatUnitInfo& defender, bool magic) {
  // Magic uses MAG against RES, anything else STR against DEF. E.g. power 5 + STR 8 - DEF 10 = 3;
  // negative totals become 0.
  const int64_t damage = static_cast<int64_t>(attacker.power) +
                         (magic ? static_cast<int64_t>(attacker.MAG) - defender.RES
                                : static_cast<int64_t>(attacker.STR) - defender.DEF);
  attacker.damage = damage < 0 ? 0 : ClampToInt32(damage);
  // E.g. hit 90 against avoid 30 gives a 60% chance.
  attacker.hitChance = ClampChance(static_cast<int64_t>(attacker.hit) - defender.avoid);
  attacker.critChance = ClampChance(static_cast<int64_t>(attacker.critical) - defender.LUK);
}

}  // namespace

void SetupCombatExchange(CombatExchange& exchange) {
  // unit1 is an enemy for kTargetEnemy and a player for kTargetAlly. For other target kinds, unit1
  // keeps its previous contents.
  if (exchange.targetKind == kTargetEnemy) {
    if (const CEnemyCharacter* enemy = CombatEnemy(exchange.unit1Id)) {
      CopyUnit(exchange.unit1, *enemy);
      if (const Item* item = EnemyItemAt(enemy->equipped)) CopyWeapon(exchange.unit1, *item);
    }
  } else if (exchange.targetKind == kTargetAlly) {
    CopyPlayer(exchange.unit1, exchange.unit1Id);
  }

  // unit2 is always the acting player. Its expTarget starts at its current EXP, and its trap name
  // is set only when a trap slot is chosen and the item is found.
  if (const CPlayerCharacter* actor = CombatPlayer(exchange.unit2Id)) {
    exchange.trapSlot = actor->trapSlot;
    CopyPlayer(exchange.unit2, exchange.unit2Id);
    exchange.unit2.expTarget = exchange.unit2.exp;
    for (int32_t i = 0; i < 8; ++i) exchange.growth[i] = actor->growth[i];
    if (actor->trapSlot >= 0) {
      if (const Item* trap = PartyItemAt(actor->trapItemIndex)) {
        exchange.unit2.trapItemName = trap->name;
      }
    }
  }

  const int32_t kind1 = exchange.unit1.weaponKind;
  const int32_t kind2 = exchange.unit2.weaponKind;
  // unit1's magic test checks only the enemy magic kinds, and unit2's test only the party kinds
  // listed.
  ComputeOdds(exchange.unit1, exchange.unit2,
              kind1 == ITEM_ENEMY_MAGIC || kind1 == ITEM_ENEMY_WAND || kind1 == ITEM_ENEMY_MAGIC2);
  ComputeOdds(exchange.unit2, exchange.unit1,
              kind2 == ITEM_MAGIC_FIRE || kind2 == ITEM_MAGIC_WIND || kind2 == ITEM_HEAL_STAFF);
}

void UpdateCombatForecast(CombatExchange& exchange) {
  // Runs every frame. The actor's selection moves first, then the numbers are recomputed, so the
  // forecast follows the current target.
  CPlayerCharacter* actor = CombatPlayer(exchange.unit2Id);
  if (actor != nullptr) {
    switch (exchange.targetKind) {
      case kTargetEnemy:
        actor->SelectAttackTarget();
        break;
      case kTargetAlly:
        actor->SelectSupportTarget();
        break;
      case kTargetTrapCell:
        actor->SelectTrapCell();
        break;
      default:
        break;
    }
  }
  SetupCombatExchange(exchange);

  // The decide press that opened the forecast must not also confirm it.
  if (g_BattleScene.phaseFrame < 3) return;
  const ButtonMask pressed = InputMasks.pressed;
  // Decide wins over a cancel pressed in the same frame; it is taken only
  // while something is selected.
  if ((pressed & kButtonDecide) && actor != nullptr && HasCommandTarget(*actor)) {
    // The player's attack or support starts with firstStriker 1. A trap cell gets a bear trap at
    // the cursor and finishes the exchange without any fighting.
    if (exchange.targetKind == kTargetEnemy || exchange.targetKind == kTargetAlly) {
      PlaySe(SE_SHAKI);
      g_BattleScene.phase = PHASE_EXCHANGE;
      exchange.firstStriker = 1;
      BeginCombatExchange(exchange);
    } else if (exchange.targetKind == kTargetTrapCell) {
      PlaySe(SE_SHAKI);
      PlaceTrapAtCell(g_MapCursor.cursorX, g_MapCursor.cursorY, g_BattleField, kTrapKindBearTrap);
      FinishCombatExchange(exchange);
    }
    return;
  }
  if (pressed & kButtonCancel) {
    // Cancel drops the chosen trap slot, returns to the command phase from frame 0 and puts the
    // cursor back on the actor. It is taken even with no actor.
    if (actor != nullptr) actor->trapSlot = -1;
    PlaySe(SE_FOCUS_CANCEL);
    g_BattleScene.phaseFrame = 0;
    g_BattleScene.phase = PHASE_COMMAND;
    if (actor != nullptr) {
      g_MapCursor.cursorX = actor->cellX;
      g_MapCursor.cursorY = actor->cellY;
    }
  }
}
