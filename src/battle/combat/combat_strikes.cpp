// The exchange itself, frame by frame: the first action, the counter,
// experience, the level-up and the write-back to the units.
#include <cstdint>

#include "assets/sound_table.h"
#include "battle/ai/enemy_turn.h"
#include "battle/combat/combat_exchange.h"
#include "battle/combat/combat_rules.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/field/trap_links.h"
#include "battle/items/item.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "input/input.h"
#include "kit/luna.h"

namespace {

// Frames of a strike, a heal and a re-action.
constexpr int32_t kRollFrame = 1;
// Every action runs off exchange.frame, which UpdateCombatExchange raises before it dispatches, so
// an action's first call sees frame 1. The roll happens on that frame, the sound on 12 and the
// damage number on 20, where the HP count also starts. Frame 40 writes the result to the unit.
constexpr int32_t kSoundFrame = 12;
constexpr int32_t kImpactFrame = 20;
constexpr int32_t kWriteFrame = 40;
// A re-action touches no HP, so it ends at frame 30, ten frames before a strike or heal would.
constexpr int32_t kDanceDoneFrame = 30;

// Experience count and the panels after it.
constexpr int32_t kExpCountEnd = 130;
// Experience counts up on frames 1 to 130 at most, and the exchange then waits until past frame
// 160. The level-up title and the level panel each last kLevelUpFrames. kStatRevealAll is the stat
// panel's last reveal frame, the one for HP.
constexpr int32_t kExpWaitEnd = 160;
constexpr int32_t kLevelUpFrames = 60;
constexpr int32_t kStatRevealAll = 150;

// FinishCombatExchange checks this so that it does not overwrite a game-over or trial-end phase
// with the free cursor.
bool BattleIsEnding() {
  return g_BattleScene.phase == PHASE_GAME_OVER || g_BattleScene.phase == PHASE_TRIAL_END;
}

// With frame at 0, the next UpdateCombatExchange raises it to 1, so the new state starts at its
// frame-1 step.
void ChangeState(CombatExchange& exchange, int32_t state) {
  exchange.state = state;
  exchange.frame = 0;
}

// One strike of `attacker` on `defender`. byPlayer: unit 2 strikes unit 1.
void ResolveStrike(CombatExchange& exchange, bool byPlayer) {
  // These are references, so the roll and the HP count below change the record's unit blocks
  // directly.
  CombatUnitInfo& attacker = byPlayer ? exchange.unit2 : exchange.unit1;
  CombatUnitInfo& defender = byPlayer ? exchange.unit1 : exchange.unit2;
  const int32_t frame = exchange.frame;

  // A roll above hitChance is a miss, and the defender keeps its shown HP. A hit takes damage,
  // doubled on a critical and worked in 64 bits so the doubling cannot overflow; the result stops
  // at 0. For example, shownHp 18 and damage 7 with a critical gives 18 - 14 = 4.
  if (frame == kRollFrame) {
    exchange.criticalHit = 0;
    exchange.strikeHit = 0;
    const int32_t roll = LunaRand::GetInt(0, 100);
    if (roll > attacker.hitChance) {
      defender.hpAfter = defender.shownHp;
    } else {
      exchange.strikeHit = 1;
      // Only the player's own hit counts toward the full experience formula; an enemy's hit on the
      // player leaves unit2Connected as it was.
      if (byPlayer) exchange.unit2Connected = 1;
      int64_t damage = attacker.damage;
      if (LunaRand::GetInt(0, 100) < attacker.critChance) {
        exchange.criticalHit = 1;
        damage *= 2;
      }
      const int64_t after = static_cast<int64_t>(defender.shownHp) - damage;
      defender.hpAfter = after < 0 ? 0 : ClampToInt32(after);
    }
  }

  if (frame == kSoundFrame) {
    // The player's daggers and the enemy's swords ring; bows of either side
    // twang. Other weapons strike silently.
    const int32_t swordKind = byPlayer ? ITEM_DAGGER : ITEM_SWORD;
    if (attacker.weaponKind == swordKind) PlaySe(SE_SWORD1);
    if (attacker.weaponKind == ITEM_BOW) PlaySe(SE_ARROW);
  }

  // Each cell is 60 pixels wide. The number shown is the full (or doubled) damage, even when the
  // defender had less HP left. A critical also shakes the camera, harder and longer when the
  // player strikes.
  if (frame == kImpactFrame) {
    const float x = static_cast<float>(60 * defender.cellX);
    const float y = static_cast<float>(60 * defender.cellY + 20);
    if (exchange.strikeHit != 0) {
      const int64_t shown = exchange.criticalHit != 0 ? 2 * static_cast<int64_t>(attacker.damage)
                                                      : attacker.damage;
      SpawnEffect(g_BattleField, x, y, EFFECT_DAMAGE, static_cast<float>(shown),
                  byPlayer ? -0.5f : 0.5f);
    } else {
      SpawnEffect(g_BattleField, x, y, EFFECT_MISS, 0.0f, -0.5f);
    }
    if (exchange.criticalHit != 0) {
      g_BattleCamera.shakeFrames = byPlayer ? 18 : 10;
      g_BattleCamera.shakeAmplitude = byPlayer ? 6.0f : 4.0f;
    }
  }

  // From frame 20 the shown HP moves one point per frame toward hpAfter, or two while it is more
  // than 10 above. For example, 30 toward 5 drops by 2 until the gap is 10 or less, then by 1.
  // Frame 40 snaps it in any case.
  if (frame >= kImpactFrame) {
    if (defender.shownHp > defender.hpAfter) {
      --defender.shownHp;
      if (defender.shownHp - defender.hpAfter > 10) --defender.shownHp;
    } else if (defender.shownHp < defender.hpAfter) {
      ++defender.shownHp;
    }
  }

  if (frame == kWriteFrame) {
    // The defender keeps exactly what the strike decided, and the window
    // shows that HP from here on, however far the count had got.
    defender.shownHp = defender.hpAfter;
    // A player's strike lands on the enemy found by unit1Id and an enemy's on the player found by
    // unit2Id. When no unit is found, only the record changes. Survivors are recounted after
    // either kind of write.
    if (byPlayer) {
      if (CEnemyCharacter* enemy = CombatEnemy(exchange.unit1Id)) {
        enemy->hp = defender.shownHp;
        if (enemy->hp <= 0) {
          enemy->dead = 1;
          PlaySe(SE_ENEMYDEAD);
        }
      }
    } else if (CPlayerCharacter* player = CombatPlayer(exchange.unit2Id)) {
      player->hp = defender.shownHp;
      if (player->hp <= 0) player->dead = 1;
    }
    CountSurvivors(g_BattleField);
    exchange.strikeDone = 1;
  }
}

// True once the running action has finished; clears the flag for the next.
bool TakeStrikeDone(CombatExchange& exchange) {
  // Consuming the flag keeps a finished action from also ending the next state, which reuses the
  // same flag.
  if (exchange.strikeDone == 0) return false;
  exchange.strikeDone = 0;
  return true;
}

// The first action of a player's exchange: heal and re-action only ever
// reach the ally that was chosen, strikes only the enemy.
void UpdatePlayerFirstAction(CombatExchange& exchange) {
  // Against an ally only the heal staff and the accessory do anything; any other item ends the
  // exchange at once, with no experience. A finished heal or re-action counts as connecting. After
  // a strike, the enemy counters only if it is still standing, has the distance inside its range
  // and holds no support weapon.
  const int32_t kind = exchange.unit2.weaponKind;
  if (exchange.targetKind == kTargetAlly) {
    if (kind == ITEM_HEAL_STAFF) {
      ResolveHeal(exchange);
    } else if (kind == ITEM_ACCESSORY) {
      ResolveDance(exchange);
    } else {
      // Nothing this item can do for an ally.
      FinishCombatExchange(exchange);
      return;
    }
    if (TakeStrikeDone(exchange)) {
      exchange.unit2Connected = 1;
      ChangeState(exchange, EXCHANGE_EXPERIENCE);
    }
    return;
  }
  ResolveSecondUnitStrike(exchange);
  if (!TakeStrikeDone(exchange)) return;
  const CombatUnitInfo& enemy = exchange.unit1;
  if (enemy.shownHp > 0 && InWeaponRange(exchange.distance, enemy.rangeMin, enemy.rangeMax) &&
      !IsSupportWeaponKind(enemy.weaponKind)) {
    ChangeState(exchange, EXCHANGE_COUNTER);
  } else {
    ChangeState(exchange, EXCHANGE_EXPERIENCE);
  }
}

// In the enemy phase unit 1 strikes first. A player brought to 0 HP ends the exchange at once,
// without a counter or experience.
void UpdateEnemyFirstAction(CombatExchange& exchange) {
  ResolveFirstUnitStrike(exchange);
  if (!TakeStrikeDone(exchange)) return;
  const CombatUnitInfo& player = exchange.unit2;
  if (player.hpAfter <= 0) {
    FinishCombatExchange(exchange);  // fallen: no experience
  } else if (InWeaponRange(exchange.distance, player.rangeMin, player.rangeMax) &&
             !IsSupportWeaponKind(player.weaponKind)) {
    ChangeState(exchange, EXCHANGE_COUNTER);
  } else {
    ChangeState(exchange, EXCHANGE_EXPERIENCE);
  }
}

void UpdateCounter(CombatExchange& exchange) {
  // In the enemy phase the counter is the player's strike, and experience follows whatever the
  // enemy's HP. In the player phase the counter is the enemy's strike, and only a surviving player
  // goes on to experience.
  if (exchange.firstStriker == 0) {
    ResolveSecondUnitStrike(exchange);
    if (TakeStrikeDone(exchange)) ChangeState(exchange, EXCHANGE_EXPERIENCE);
    return;
  }
  ResolveFirstUnitStrike(exchange);
  if (!TakeStrikeDone(exchange)) return;
  if (exchange.unit2.hpAfter >= 1) {
    ChangeState(exchange, EXCHANGE_EXPERIENCE);
  } else {
    FinishCombatExchange(exchange);  // fallen: no experience
  }
}

void UpdateExperience(CombatExchange& exchange) {
  CombatUnitInfo& unit2 = exchange.unit2;
  // The gain is worked once, on frame 1, from the level difference. A connecting action adds 20,
  // with at least 5, tripled when unit 1 ends at 0 HP. Otherwise it adds 5. The result is kept
  // within 1..99. For example, enemy level 3 against player level 5 gives (−2 + 20) × 3 = 54 for a
  // kill and −2 + 5 = 3 for a miss.
  if (exchange.frame == 1) {
    int64_t gain = static_cast<int64_t>(exchange.unit1.level) - unit2.level;
    if (exchange.unit2Connected != 0) {
      gain += 20;
      if (gain < 5) gain = 5;
      if (exchange.unit1.shownHp <= 0) gain *= 3;
    } else {
      gain += 5;
    }
    if (gain < 1) gain = 1;
    if (gain > 99) gain = 99;
    exchange.expGain = static_cast<int32_t>(gain);
    unit2.expTarget += exchange.expGain;
  }
  if (exchange.frame >= 1 && exchange.frame <= kExpCountEnd) {
    if (unit2.exp < unit2.expTarget) {
      ++unit2.exp;
      if (exchange.frame % 5 == 0) PlaySe(SE_EXP);
    }
    // Reaching 100 wraps the count. For example, exp 90 with a gain of 54 gives a target of 144;
    // at 100 the target becomes 44 and exp restarts from 0.
    if (unit2.exp >= 100) {
      unit2.expTarget -= 100;
      unit2.exp = 0;
      exchange.levelUpPending = 1;
    }
    // Once the count reaches its target, frame jumps to 130, which ends the count and starts the
    // wait before the next state.
    if (unit2.exp == unit2.expTarget) exchange.frame = kExpCountEnd;
  }
  if (exchange.frame > kExpWaitEnd) {
    if (exchange.levelUpPending != 0) {
      PlaySe(SE_SHAKI);
      ChangeState(exchange, EXCHANGE_LEVEL_UP);
    } else {
      FinishCombatExchange(exchange);
    }
  }
}

void UpdateLevelUp(CombatExchange& exchange) {
  // The stats are only rolled here, one roll per growth rate, and a rate of 0 or below never
  // rises. FinishCombatExchange applies the flags to the unit.
  if (exchange.frame == 1) {
    if (exchange.unit2.level < INT32_MAX) ++exchange.unit2.level;
    for (int32_t i = 0; i < 8; ++i) {
      exchange.levelUpFlags[i] = LunaRand::GetInt(0, 100) < exchange.growth[i] ? 1 : 0;
    }
  }
  if (exchange.frame >= kLevelUpFrames) ChangeState(exchange, EXCHANGE_LEVEL_PANEL);
}

void UpdateStatPanel(CombatExchange& exchange) {
  // A press before frame 150 shows every row at once. A press after 150 ends the exchange. A press
  // on frame 150 itself does nothing.
  if ((InputMasks.pressed & kButtonDecide) == 0) return;
  if (exchange.frame < kStatRevealAll) {
    exchange.frame = kStatRevealAll;
  } else if (exchange.frame > kStatRevealAll) {
    FinishCombatExchange(exchange);
  }
}

// +1 without passing the i32 limit.
void RaiseByOne(int32_t& value) {
  if (value < INT32_MAX) ++value;
}

}  // namespace

// "Second unit" is unit 2, the player, striking unit 1; "first unit" is unit 1 striking unit 2.
void ResolveSecondUnitStrike(CombatExchange& exchange) { ResolveStrike(exchange, true); }
void ResolveFirstUnitStrike(CombatExchange& exchange) { ResolveStrike(exchange, false); }

void ResolveHeal(CombatExchange& exchange) {
  CombatUnitInfo& ally = exchange.unit1;
  const int32_t frame = exchange.frame;
  // The heal is worked in 64 bits and capped at maxHp. For example, shownHp 12, damage 10 and
  // maxHp 20 give 20.
  if (frame == kRollFrame) {
    const int64_t healed = static_cast<int64_t>(ally.shownHp) + exchange.unit2.damage;
    ally.hpAfter = healed > ally.maxHp ? ally.maxHp : static_cast<int32_t>(healed);
  }
  if (frame == kSoundFrame) PlaySe(SE_HEAL);
  if (frame >= kImpactFrame && ally.shownHp < ally.hpAfter) {
    // The count adds two points per frame, or one when a single point is left, so it never passes
    // hpAfter.
    ally.shownHp += ally.hpAfter - ally.shownHp == 1 ? 1 : 2;
  }
  if (frame == kWriteFrame) {
    ally.shownHp = ally.hpAfter;
    // For a heal, unit1Id is an ally's player id. The HP written is capped again at that unit's
    // own maxHp.
    if (CPlayerCharacter* player = CombatPlayer(exchange.unit1Id)) {
      player->hp = ally.shownHp > player->maxHp ? player->maxHp : ally.shownHp;
    }
    exchange.strikeDone = 1;
  }
}

void ResolveDance(CombatExchange& exchange) {
  if (exchange.frame == kSoundFrame) PlaySe(SE_DANCE);
  if (exchange.frame == kImpactFrame) {
    // The chosen ally is marked ready to act again on the impact frame. The actor is marked done
    // only when the exchange finishes.
    if (CPlayerCharacter* player = CombatPlayer(exchange.unit1Id)) player->acted = kActedReady;
  }
  if (exchange.frame >= kDanceDoneFrame) exchange.strikeDone = 1;
}

void UpdateCombatExchange(CombatExchange& exchange) {
  // Raising frame before the dispatch means each state's first update sees frame 1.
  ++exchange.frame;
  switch (exchange.state) {
    case EXCHANGE_FIRST_ACTION:
      if (exchange.firstStriker == 0) {
        UpdateEnemyFirstAction(exchange);
      } else {
        UpdatePlayerFirstAction(exchange);
      }
      break;
    case EXCHANGE_COUNTER:
      UpdateCounter(exchange);
      break;
    case EXCHANGE_EXPERIENCE:
      UpdateExperience(exchange);
      break;
    case EXCHANGE_LEVEL_UP:
      UpdateLevelUp(exchange);
      break;
    case EXCHANGE_LEVEL_PANEL:
      if (exchange.frame >= kLevelUpFrames) ChangeState(exchange, EXCHANGE_STAT_PANEL);
      break;
    case EXCHANGE_STAT_PANEL:
      UpdateStatPanel(exchange);
      break;
    default:
      break;
  }
  // This also zeroes frame after a change made during this update, including the NONE that
  // FinishCombatExchange sets.
  if (exchange.state != exchange.previousState) exchange.frame = 0;
  exchange.previousState = exchange.state;
}

void FinishCombatExchange(CombatExchange& exchange) {
  if (CPlayerCharacter* player = CombatPlayer(exchange.unit2Id)) {
    // The first seven flags follow the growth order STR MAG LUK DEF RES SKL SPD, and these
    // pointers keep that order. Because the flags are cleared at the end of every finish, an
    // exchange without a level-up raises nothing.
    int32_t* stats[7] = {&player->STR, &player->MAG, &player->LUK, &player->DEF,
                         &player->RES, &player->SKL, &player->SPD};
    for (int32_t i = 0; i < 7; ++i) {
      if (exchange.levelUpFlags[i] != 0) RaiseByOne(*stats[i]);
    }
    if (exchange.levelUpFlags[GROWTH_HP] != 0) {
      RaiseByOne(player->maxHp);
      RaiseByOne(player->hp);
    }
    player->level = exchange.unit2.level;
    player->exp = exchange.unit2.exp;
    if (exchange.firstStriker == 1) {
      player->acted = kActedDone;
    }
  }
  // In the player phase the acting unit's turn ends and the cursor returns. In the enemy phase
  // control goes back to the enemy turn.
  if (exchange.firstStriker == 1) {
    g_MapCursor.movePoints = 0;
    // A lead that fell in this exchange has started game over (and the last
    // enemy falling the trial end); the exchange's end does not undo that.
    if (!BattleIsEnding()) g_BattleScene.phase = PHASE_FREE_CURSOR;
  } else {
    EndEnemyAction(g_BattleField);
  }
  // Only the per-exchange values are cleared. Names, stats, expTarget, distance and trapSlot stay
  // as they are.
  exchange.unit1.weaponKind = 0;
  exchange.unit2.weaponKind = 0;
  exchange.frame = 0;
  exchange.state = EXCHANGE_NONE;
  exchange.strikeDone = 0;
  exchange.levelUpPending = 0;
  exchange.unit2Connected = 0;
  for (uint8_t& f : exchange.levelUpFlags) f = 0;
}
