// The exchange frame by frame with scripted rolls: hits and misses at the
// chance's edge, criticals, counters, deaths, experience with its clamps,
// level-ups against growth rates and the write-back to the units.
#include <cstdint>
#include <vector>

#include "combat_world.h"

namespace {

// One strike of a scripted exchange: whether it hits and whether it is
// critical. The chances are set around the seeded rolls: a hit has the
// chance equal to its roll, a miss one below; a critical has the chance one
// above its roll, a plain hit equal to it.
struct Strike {
  bool hit;
  bool crit;
};

class Exchange : public CombatWorld {
 protected:
  void SetUp() override {
    CombatWorld::SetUp();
    seed_ = SeedWithMiddleRolls(8);
    rolls_ = PeekRolls(seed_, 8);
    next_ = 0;
    statesSeen_.clear();
  }

  // Sets the attacker's chances so the next rolls give the strike wanted.
  void Script(CombatUnitInfo& attacker, Strike s) {
    const int32_t hitRoll = rolls_[next_++];
    attacker.hitChance = s.hit ? hitRoll : hitRoll - 1;
    if (!s.hit) return;
    const int32_t critRoll = rolls_[next_++];
    attacker.critChance = s.crit ? critRoll + 1 : critRoll;
  }

  // The player (id) attacks the enemy at `distance` as the forecast leaves
  // the record; returns once the exchange has ended.
  void StartPlayerAttack(int32_t id) {
    CombatExchange& x = g_CombatExchange;
    x.targetKind = kTargetEnemy;
    x.unit1Id = 0;
    x.unit2Id = id;
    SetupCombatExchange(x);
    x.firstStriker = 1;
    BeginCombatExchange(x);
    g_BattleScene.phase = PHASE_EXCHANGE;
  }

  // Runs the exchange to its end, pressing decide once the stat panel has
  // run past its last reveal; false when it does not end.
  bool RunToEnd(int32_t maxFrames = 2000) {
    CombatExchange& x = g_CombatExchange;
    for (int32_t f = 0; f < maxFrames; ++f) {
      InputMasks.pressed = x.state == EXCHANGE_STAT_PANEL && x.frame > 150 ? kButtonDecide : 0;
      if (x.state == EXCHANGE_NONE) return true;
      statesSeen_.push_back(x.state);
      UpdateCombatExchange(x);
    }
    return x.state == EXCHANGE_NONE;
  }

  bool Saw(int32_t state) const {
    for (int32_t s : statesSeen_) {
      if (s == state) return true;
    }
    return false;
  }

  uint32_t seed_ = 0;
  std::vector<int32_t> rolls_;
  int32_t next_ = 0;
  std::vector<int32_t> statesSeen_;
};

// Which rolls an exchange drew: the generator is advanced past the scripted
// ones and must then give the roll that follows them.
int32_t RollAfter(uint32_t seed, int32_t drawn) {
  LunaRand::Seed(seed);
  for (int32_t i = 0; i < drawn; ++i) LunaRand::GetInt(0, 100);
  return LunaRand::GetInt(0, 100);
}

struct PlayerAttackCase {
  const char* what;
  int32_t playerId;        // 0 is a lead character, 2 is not
  int32_t playerItem;
  int32_t enemyItem;
  int32_t enemyX;          // the player stands at (5, 5)
  int32_t enemyHp;
  int32_t playerHp;
  Strike first;
  bool countered;
  Strike counter;
  int32_t enemyHpAfter, playerHpAfter;
  int32_t expAfter;        // level 5 against level 5
  int32_t phaseAfter;
};

// Player damage with the sword 8 (bow 10), enemy damage with its blade 5
// (bow 5); both at 20 HP unless said.
TEST_F(Exchange, PlayerAttackTable) {
  const PlayerAttackCase cases[] = {
      {"hit, counter hits", 2, kIronSword, kEnemyBlade, 6, 20, 20, {true, false}, true,
       {true, false}, 12, 15, 20, PHASE_FREE_CURSOR},
      {"miss, counter misses", 2, kIronSword, kEnemyBlade, 6, 20, 20, {false, false}, true,
       {false, false}, 20, 20, 5, PHASE_FREE_CURSOR},
      {"critical hit, critical counter", 2, kIronSword, kEnemyBlade, 6, 20, 20, {true, true},
       true, {true, true}, 4, 10, 20, PHASE_FREE_CURSOR},
      {"a kill ends it: no counter, experience tripled", 2, kIronSword, kEnemyBlade, 6, 8, 20,
       {true, false}, false, {}, 0, 20, 60, PHASE_FREE_CURSOR},
      {"enemy out of its counter range", 2, kBow, kEnemyBlade, 7, 20, 20, {true, false}, false,
       {}, 10, 20, 20, PHASE_FREE_CURSOR},
      {"enemy holding a staff does not counter", 2, kIronSword, kEnemyStaff, 6, 20, 20,
       {false, false}, false, {}, 20, 20, 5, PHASE_FREE_CURSOR},
      {"counter fells the player: no experience", 2, kIronSword, kEnemyBlade, 6, 20, 10,
       {true, false}, true, {true, true}, 12, 0, 0, PHASE_FREE_CURSOR},
      {"counter fells the lead: game over stays", 0, kIronSword, kEnemyBlade, 6, 20, 10,
       {true, false}, true, {true, true}, 12, 0, 0, PHASE_GAME_OVER},
  };
  for (const PlayerAttackCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    CPlayerCharacter* p = Deploy(c.playerId, 5, 5);
    Give(p, c.playerItem);
    CEnemyCharacter* e = AddEnemy(c.enemyX, 5, c.enemyItem);
    e->hp = c.enemyHp;
    p->hp = c.playerHp;
    g_CombatExchange.distance = c.enemyX - 5;
    StartPlayerAttack(c.playerId);
    Script(g_CombatExchange.unit2, c.first);
    if (c.countered) Script(g_CombatExchange.unit1, c.counter);
    const int32_t drawn = next_;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Saw(EXCHANGE_COUNTER), c.countered);
    EXPECT_EQ(e->hp, c.enemyHpAfter);
    EXPECT_EQ(e->dead != 0, c.enemyHpAfter == 0);
    EXPECT_EQ(p->hp, c.playerHpAfter);
    EXPECT_EQ(p->dead != 0, c.playerHpAfter == 0);
    EXPECT_EQ(p->exp, c.expAfter);
    EXPECT_EQ(p->acted, kActedDone);
    EXPECT_EQ(g_BattleScene.phase, c.phaseAfter);
    // Every roll is drawn once: the generator has moved exactly past them.
    const int32_t nextRoll = LunaRand::GetInt(0, 100);
    EXPECT_EQ(nextRoll, RollAfter(seed_, drawn));
    TearDown();
  }
}

struct EnemyAttackCase {
  const char* what;
  int32_t playerItem;
  int32_t playerHp;
  Strike first;
  bool countered;
  Strike counter;
  int32_t playerHpAfter, enemyHpAfter;
  int32_t expAfter;
};

// The enemy (blade, damage 5) strikes first; the player (sword, damage 8)
// counters when it survives, reaches and holds a weapon.
TEST_F(Exchange, EnemyPhaseTable) {
  const EnemyAttackCase cases[] = {
      {"struck, counters and hits", kIronSword, 20, {true, false}, true, {true, false}, 15, 12,
       20},
      {"missed, counter misses", kIronSword, 20, {false, false}, true, {false, false}, 20, 20, 5},
      {"felled: no counter, no experience", kIronSword, 5, {true, false}, false, {}, 0, 20, 0},
      {"holding a staff: no counter, experience all the same", kHealStaff, 20, {true, false},
       false, {}, 15, 20, 5},
  };
  for (const EnemyAttackCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    CPlayerCharacter* p = Deploy(2, 5, 5);
    Give(p, c.playerItem);
    p->hp = c.playerHp;
    CEnemyCharacter* e = AddEnemy(6, 5, kEnemyBlade);
    g_BattleScene.phase = PHASE_ENEMY_TURN;
    g_BattleField.enemyTurn.enemyTurnStep = ENEMY_STEP_COMBAT;
    g_BattleField.enemyTurn.actingEnemy = 0;
    CombatExchange& x = g_CombatExchange;
    x.targetKind = kTargetEnemy;
    x.unit1Id = 0;
    x.unit2Id = 2;
    x.firstStriker = 0;
    x.distance = 1;
    BeginCombatExchange(x);
    SetupCombatExchange(x);
    Script(x.unit1, c.first);
    if (c.countered) Script(x.unit2, c.counter);
    const int32_t drawn = next_;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Saw(EXCHANGE_COUNTER), c.countered);
    EXPECT_EQ(p->hp, c.playerHpAfter);
    EXPECT_EQ(e->hp, c.enemyHpAfter);
    EXPECT_EQ(p->exp, c.expAfter);
    EXPECT_EQ(e->acted, kActedDone);
    EXPECT_EQ(g_BattleField.enemyTurn.enemyTurnStep, ENEMY_STEP_CHOOSE);
    EXPECT_EQ(g_BattleScene.phase, PHASE_ENEMY_TURN);
    const int32_t nextRoll = LunaRand::GetInt(0, 100);
    EXPECT_EQ(nextRoll, RollAfter(seed_, drawn));
    TearDown();
  }
}

TEST_F(Exchange, StrikeSoundsEffectsAndShake) {
  CPlayerCharacter* p = Deploy(2, 5, 5);
  Give(p, kDagger);
  AddEnemy(6, 5, kEnemyBlade);
  g_CombatExchange.distance = 1;
  StartPlayerAttack(2);
  Script(g_CombatExchange.unit2, {true, true});
  Script(g_CombatExchange.unit1, {false, false});
  kit::StartRecording();
  for (int32_t f = 0; f < 40; ++f) UpdateCombatExchange(g_CombatExchange);
  const std::vector<int32_t> sounds = SoundsOf(kit::StopRecording());
  // The player's dagger rings on frame 12; the enemy has 6 of 20 HP left
  // and lives, so no death sound.
  EXPECT_EQ(sounds, std::vector<int32_t>{SE_SWORD1});
  EXPECT_EQ(g_BattleCamera.shakeFrames, 18);
  EXPECT_FLOAT_EQ(g_BattleCamera.shakeAmplitude, 6.0f);
  EXPECT_EQ(g_CombatExchange.unit1.shownHp, 20 - 2 * 6);
}

TEST_F(Exchange, LargeDamageIsDealtInFullAndShownAsDealt) {
  CPlayerCharacter* p = Deploy(2, 5, 5);
  Give(p, kIronSword);
  CEnemyCharacter* e = AddEnemy(6, 5, kEnemyStaff);
  e->hp = e->maxHp = 100;
  g_CombatExchange.distance = 1;
  StartPlayerAttack(2);
  g_CombatExchange.unit2.damage = 45;
  Script(g_CombatExchange.unit2, {true, false});
  for (int32_t f = 0; f < 40; ++f) UpdateCombatExchange(g_CombatExchange);
  EXPECT_EQ(e->hp, 55);
  EXPECT_EQ(g_CombatExchange.unit1.shownHp, 55);
  EXPECT_EQ(g_CombatExchange.unit1.hpAfter, 55);
}

struct ExpCase {
  const char* what;
  int32_t level1, level2;
  bool connected;
  int32_t unit1Hp;
  int32_t gain;
};

TEST_F(Exchange, ExperienceGainAndItsClamps) {
  const ExpCase cases[] = {
      {"hit, same level", 5, 5, true, 3, 20},
      {"hit, far above the target: at least 5", 1, 40, true, 3, 5},
      {"kill: tripled", 5, 5, true, 0, 60},
      {"kill of a much stronger enemy: at most 99", 30, 5, true, 0, 99},
      {"miss, same level", 5, 5, false, 3, 5},
      {"miss, far above: at least 1", 1, 40, false, 3, 1},
      {"miss against a much stronger enemy: at most 99", 200, 1, false, 3, 99},
  };
  for (const ExpCase& c : cases) {
    SCOPED_TRACE(c.what);
    CombatExchange x;
    x.unit1.level = c.level1;
    x.unit2.level = c.level2;
    x.unit2Connected = c.connected ? 1 : 0;
    x.unit1.shownHp = c.unit1Hp;
    x.unit2.exp = x.unit2.expTarget = 0;
    x.firstStriker = 1;
    x.state = x.previousState = EXCHANGE_EXPERIENCE;
    UpdateCombatExchange(x);
    EXPECT_EQ(x.expGain, c.gain);
    EXPECT_EQ(x.unit2.expTarget, c.gain);
  }
}

TEST_F(Exchange, ExperiencePast100LevelsUpOnce) {
  Deploy(2, 5, 5);
  CombatExchange& x = g_CombatExchange;
  x.unit2Id = 2;
  x.firstStriker = 1;
  // A miss against a target five levels up: 5 + 5 = 10.
  x.unit1.level = 10;
  x.unit2.level = 5;
  x.unit1.shownHp = 3;
  x.unit2.exp = x.unit2.expTarget = 95;
  x.unit2Connected = 0;
  x.state = x.previousState = EXCHANGE_EXPERIENCE;
  kit::StartRecording();
  bool pendingAtZero = false;
  for (int32_t f = 0; f < 10; ++f) {
    UpdateCombatExchange(x);
    if (x.unit2.exp == 0) pendingAtZero = x.levelUpPending != 0;
  }
  EXPECT_EQ(x.expGain, 10);
  EXPECT_TRUE(pendingAtZero);
  EXPECT_EQ(x.unit2.exp, 5);
  // The count ends at once and waits until frame 160; then the level-up.
  for (int32_t f = 0; f < 200 && x.state == EXCHANGE_EXPERIENCE; ++f) UpdateCombatExchange(x);
  EXPECT_EQ(x.state, EXCHANGE_LEVEL_UP);
  std::vector<int32_t> sounds = SoundsOf(kit::StopRecording());
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), SE_SHAKI);
  EXPECT_EQ(sounds.front(), SE_EXP);
}

TEST_F(Exchange, LevelUpRollsAgainstGrowthAndWritesBack) {
  CPlayerCharacter* p = Deploy(2, 5, 5);
  const int32_t before[8] = {p->STR, p->MAG, p->LUK, p->DEF, p->RES, p->SKL, p->SPD, p->maxHp};
  CombatExchange& x = g_CombatExchange;
  x.unit2Id = 2;
  SetupCombatExchange(x);
  x.firstStriker = 1;
  // Rises for STR, LUK, RES, SPD and HP: the growth one above the roll;
  // the others have the growth equal to the roll and stay.
  const bool rises[8] = {true, false, true, false, true, false, true, true};
  for (int32_t i = 0; i < 8; ++i) x.growth[i] = rises[i] ? rolls_[i] + 1 : rolls_[i];
  x.unit2.exp = 7;
  x.state = x.previousState = EXCHANGE_LEVEL_UP;
  UpdateCombatExchange(x);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(x.levelUpFlags[i] != 0, rises[i]) << i;
  EXPECT_EQ(x.unit2.level, 6);
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(Saw(EXCHANGE_LEVEL_PANEL));
  EXPECT_TRUE(Saw(EXCHANGE_STAT_PANEL));
  const int32_t after[8] = {p->STR, p->MAG, p->LUK, p->DEF, p->RES, p->SKL, p->SPD, p->maxHp};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(after[i], before[i] + (rises[i] ? 1 : 0)) << i;
  EXPECT_EQ(p->hp, 21);
  EXPECT_EQ(p->level, 6);
  EXPECT_EQ(p->exp, 7);
  EXPECT_EQ(p->acted, kActedDone);
  EXPECT_EQ(x.state, EXCHANGE_NONE);
  for (uint8_t f : x.levelUpFlags) EXPECT_EQ(f, 0);
}

TEST_F(Exchange, StatPanelDecideRevealsAllThenFinishes) {
  CombatExchange& x = g_CombatExchange;
  Deploy(2, 5, 5);
  x.unit2Id = 2;
  x.firstStriker = 1;
  x.state = x.previousState = EXCHANGE_STAT_PANEL;
  x.frame = 40;
  InputMasks.pressed = kButtonDecide;
  UpdateCombatExchange(x);
  EXPECT_EQ(x.frame, 150);
  UpdateCombatExchange(x);  // frame 151
  EXPECT_EQ(x.state, EXCHANGE_NONE);
  x.state = x.previousState = EXCHANGE_STAT_PANEL;
  x.frame = 149;
  UpdateCombatExchange(x);  // decide on frame 150 itself does nothing
  EXPECT_EQ(x.state, EXCHANGE_STAT_PANEL);
  EXPECT_EQ(x.frame, 150);
}

TEST_F(Exchange, HealRestoresTheChosenAllyOnly) {
  CPlayerCharacter* healer = Deploy(6, 5, 5);
  Give(healer, kHealStaff);
  CPlayerCharacter* ally = Deploy(1, 5, 6);
  ally->hp = 5;
  CombatExchange& x = g_CombatExchange;
  x.targetKind = kTargetAlly;
  x.unit1Id = 1;
  x.unit2Id = 6;
  x.distance = 1;
  SetupCombatExchange(x);
  x.firstStriker = 1;
  BeginCombatExchange(x);
  kit::StartRecording();
  ASSERT_TRUE(RunToEnd());
  const std::vector<int32_t> sounds = SoundsOf(kit::StopRecording());
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front(), SE_HEAL);
  // 10 + MAG 4 - RES 2 = 12.
  EXPECT_EQ(ally->hp, 17);
  EXPECT_EQ(healer->exp, 20);
  EXPECT_EQ(healer->acted, kActedDone);

  // Healing past max HP stops there.
  ally->hp = 15;
  healer->acted = kActedReady;
  SetupCombatExchange(x);
  BeginCombatExchange(x);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(ally->hp, 20);
}

TEST_F(Exchange, AStaffHolderAttackingAnEnemyStrikesIt) {
  // An attack chosen through a carried sword while the staff is equipped:
  // unit 1 is the enemy of list index 1, which must not make the player of
  // id 1 the one healed.
  CPlayerCharacter* healer = Deploy(6, 5, 5);
  Give(healer, kHealStaff);
  CPlayerCharacter* ria = Deploy(1, 9, 9);
  ria->hp = 4;
  AddEnemy(20, 20);
  CEnemyCharacter* e = AddEnemy(6, 5, kEnemyBlade);
  CombatExchange& x = g_CombatExchange;
  x.targetKind = kTargetEnemy;
  x.unit1Id = e->listIndex;
  x.unit2Id = 6;
  x.distance = 1;
  SetupCombatExchange(x);
  x.firstStriker = 1;
  BeginCombatExchange(x);
  Script(x.unit2, {true, false});
  Script(x.unit1, {false, false});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(ria->hp, 4);
  EXPECT_LT(e->hp, 20);
}

TEST_F(Exchange, UnitsThatAreGoneEndTheExchangeSafely) {
  // Ids that name no unit (a damaged save) and a unit 1 fallen before its
  // strike's write-back: the exchange still runs to its end.
  CombatExchange& x = g_CombatExchange;
  x.targetKind = kTargetEnemy;
  x.unit1Id = 40;
  x.unit2Id = 77;
  x.distance = 1;
  SetupCombatExchange(x);
  x.firstStriker = 1;
  BeginCombatExchange(x);
  Script(x.unit2, {true, false});
  Script(x.unit1, {true, false});
  EXPECT_TRUE(RunToEnd());

  CPlayerCharacter* p = Deploy(2, 5, 5);
  Give(p, kIronSword);
  CEnemyCharacter* e = AddEnemy(6, 5, kEnemyBlade);
  StartPlayerAttack(2);
  for (int32_t f = 0; f < 30; ++f) UpdateCombatExchange(x);
  e->dead = 1;
  e->hp = 0;
  EXPECT_TRUE(RunToEnd());
  EXPECT_GE(e->hp, 0);
  EXPECT_GE(p->hp, 0);
}

TEST_F(Exchange, ReactionReadiesTheAlly) {
  CPlayerCharacter* dancer = Deploy(10, 5, 5);
  Give(dancer, kWhiteRibbon);
  CPlayerCharacter* ally = Deploy(1, 5, 6);
  ally->acted = kActedDone;
  ally->level = 7;
  CombatExchange& x = g_CombatExchange;
  x.targetKind = kTargetAlly;
  x.unit1Id = 1;
  x.unit2Id = 10;
  x.distance = 1;
  SetupCombatExchange(x);
  x.firstStriker = 1;
  BeginCombatExchange(x);
  for (int32_t f = 0; f < 20; ++f) UpdateCombatExchange(x);
  EXPECT_EQ(ally->acted, kActedReady);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(dancer->exp, 7 - 5 + 20);
  EXPECT_EQ(dancer->acted, kActedDone);
}

}  // namespace
