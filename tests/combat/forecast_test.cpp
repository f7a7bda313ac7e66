// The combat record's set-up (damage, hit and critical chance by weapon and
// magic kind, heal and re-action, the trap command) and the forecast's keys.
#include <cstdint>

#include "combat_world.h"

namespace {

// Adds nothing to CombatWorld; the tests use its world set-up and its Deploy, Give and AddEnemy
// helpers as they are.
class Forecast : public CombatWorld {};

// Player STR 6 MAG 4 LUK 5 DEF 3 RES 2 SKL 4 SPD 5 (avoid 8) against enemy
// STR 5 MAG 7 LUK 2 DEF 4 RES 1 SKL 3 SPD 2 (avoid 3):
//   player damage = power + (magic ? 4 - 1 : 6 - 4), hit = item hit + 13 - 3,
//   critical = item critical + 4 - 2;
//   enemy damage = power + (magic ? 7 - 2 : 5 - 3), hit = item hit + 8 - 8,
//   critical = item critical + 3 - 5.
struct OddsCase {
  const char* what;
  int32_t playerItem;
  int32_t enemyItem;
  // The player's expected numbers, checked against unit2, because the acting player is named by
  // unit2Id.
  int32_t playerDamage, playerHit, playerCrit;
  // The enemy's expected numbers, checked against unit1, the unit named by unit1Id.
  int32_t enemyDamage, enemyHit, enemyCrit;
};

TEST_F(Forecast, AttackOddsPerWeaponAndMagicKind) {
  // Each expected damage is written as the item's power plus the stat term above: +2 or +3 for the
  // player by physical or magic item, and +2 or +5 for the enemy. The enemy staff row takes +2, so
  // that staff counts as a strength weapon. For example, the sword / magic row gives the enemy 4 +
  // (7 - 2) = 9.
  const OddsCase cases[] = {
      {"dagger / blade", kDagger, kEnemyBlade, 4 + 2, 100, 2, 3 + 2, 75, 0},
      {"sword / magic", kIronSword, kEnemyMagic, 6 + 2, 95, 2, 4 + 5, 80, 0},
      {"hammer / wand", kHammer, kEnemyWand, 8 + 2, 75, 7, 3 + 5, 70, 0},
      {"spear / bow", kSpear, kEnemyBow, 6 + 2, 100, 2, 3 + 2, 70, 0},
      {"bow / enemy staff (strength)", kBow, kEnemyStaff, 8 + 2, 90, 7, 6 + 2, 90, 0},
      {"slingshot", kSlingshot, kEnemyBlade, 1 + 2, 80, 2, 3 + 2, 75, 0},
      {"fire magic", kFireBall, kEnemyBlade, 5 + 3, 100, 2, 3 + 2, 75, 0},
      {"wind magic", kAirSlash, kEnemyBlade, 4 + 3, 100, 2, 3 + 2, 75, 0},
  };
  for (const OddsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case calls SetUp here and TearDown at its end, so every case builds its two units in a
    // newly set-up world, not on the previous case's units.
    SetUp();
    // Deploy takes the player id first, the same id that unit2Id names below; AddEnemy puts the
    // enemy on the next cell with the case's item.
    CPlayerCharacter* p = Deploy(0, 5, 5);
    Give(p, c.playerItem);
    CEnemyCharacter* e = AddEnemy(6, 5, c.enemyItem);
    // AddEnemy can return null; the case stops here before e->listIndex is read.
    ASSERT_NE(e, nullptr);
    // The attacked enemy goes into unit1 by its list index, and the acting player goes into unit2
    // by id 0. This is why the player's expectations are read from u2.
    g_CombatExchange.targetKind = kTargetEnemy;
    g_CombatExchange.unit1Id = e->listIndex;
    g_CombatExchange.unit2Id = 0;
    SetupCombatExchange(g_CombatExchange);
    const CombatUnitInfo& u1 = g_CombatExchange.unit1;
    const CombatUnitInfo& u2 = g_CombatExchange.unit2;
    EXPECT_EQ(u2.damage, c.playerDamage);
    EXPECT_EQ(u2.hitChance, c.playerHit);
    EXPECT_EQ(u2.critChance, c.playerCrit);
    EXPECT_EQ(u1.damage, c.enemyDamage);
    EXPECT_EQ(u1.hitChance, c.enemyHit);
    EXPECT_EQ(u1.critChance, c.enemyCrit);
    TearDown();
  }
}

// The test takes the blade enemy and rewrites only its item kind. Power stays the blade's 3, but
// damage must switch to the magic term: 3 + MAG 7 - the player's RES 2 = 8, where a blade gives 3
// + 2.
TEST_F(Forecast, FourthEnemyMagicKindUsesMagic) {
  CPlayerCharacter* p = Deploy(0, 5, 5);
  Give(p, kIronSword);
  CEnemyCharacter* e = AddEnemy(6, 5, kEnemyBlade);
  EnemyItemAt(e->equipped)->kind = ITEM_ENEMY_MAGIC2;
  g_CombatExchange.targetKind = kTargetEnemy;
  g_CombatExchange.unit1Id = e->listIndex;
  SetupCombatExchange(g_CombatExchange);
  EXPECT_EQ(g_CombatExchange.unit1.damage, 3 + 7 - 2);
}

// Clamps of the chances and the damage floor, on hand-set derived values.
struct ClampCase {
  const char* what;
  // Inputs written straight onto the units after deployment: the player's hit, critical, item
  // power and STR, and the enemy's avoid, LUK and DEF.
  int32_t hit, critical, avoid, luk, power, str, def;
  // What the player's side must show: hit - avoid and critical - LUK, each held to 0..100, and
  // power + STR - DEF, held at 0 or above.
  int32_t hitChance, critChance, damage;
};

TEST_F(Forecast, ChancesAreClampedAndDamageNeverNegative) {
  // In the huge row every sum passes the int32 range: 2e9 - (-2e9) for hit, and 2e9 + 2e9 - (-2e9)
  // for damage. The expected 100, 100 and 2147483647 require the set-up to saturate rather than
  // wrap.
  const ClampCase cases[] = {
      {"95 against avoid -10", 95, 5, -10, 0, 5, 5, 5, 100, 5, 5},
      {"20 against avoid 30", 20, 5, 30, 0, 5, 5, 5, 0, 5, 5},
      {"critical above 100", 50, 150, 0, 10, 5, 5, 5, 50, 100, 5},
      {"critical below 0", 50, 3, 0, 10, 5, 5, 5, 50, 0, 5},
      {"DEF above power + STR", 50, 0, 0, 0, 3, 2, 9, 50, 0, 0},
      {"huge stats", 2000000000, 2000000000, -2000000000, -2000000000, 2000000000,
       2000000000, -2000000000, 100, 100, 2147483647},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    CPlayerCharacter* p = Deploy(0, 5, 5);
    Give(p, kIronSword);
    PartyItemAt(p->equipped)->attack = c.power;
    p->STR = c.str;
    CEnemyCharacter* e = AddEnemy(6, 5);
    // Hit, critical and avoid are written after both units exist. The expectations rely on
    // SetupCombatExchange using these stored values as they are.
    p->hit = c.hit;
    p->critical = c.critical;
    e->avoid = c.avoid;
    e->LUK = c.luk;
    e->DEF = c.def;
    g_CombatExchange.targetKind = kTargetEnemy;
    g_CombatExchange.unit1Id = e->listIndex;
    SetupCombatExchange(g_CombatExchange);
    EXPECT_EQ(g_CombatExchange.unit2.hitChance, c.hitChance);
    EXPECT_EQ(g_CombatExchange.unit2.critChance, c.critChance);
    EXPECT_EQ(g_CombatExchange.unit2.damage, c.damage);
    TearDown();
  }
}

// For a heal, unit1Id names the ally to be healed and unit2Id the healer, so the acting unit sits
// in unit2 as it does in an attack.
TEST_F(Forecast, HealAndReactionFillTheAllyAndTheHealer) {
  CPlayerCharacter* healer = Deploy(6, 5, 5);
  Give(healer, kHealStaff);
  CPlayerCharacter* ally = Deploy(1, 5, 6);
  ally->RES = 3;
  ally->hp = 7;
  g_CombatExchange.targetKind = kTargetAlly;
  g_CombatExchange.unit1Id = 1;
  g_CombatExchange.unit2Id = 6;
  SetupCombatExchange(g_CombatExchange);
  const CombatExchange& x = g_CombatExchange;
  EXPECT_EQ(x.unit1.name, ally->name);
  EXPECT_EQ(x.unit1.shownHp, 7);
  // hpAfter still equals the shown 7, because the set-up does not apply the heal.
  EXPECT_EQ(x.unit1.hpAfter, 7);
  EXPECT_EQ(x.unit2.weaponKind, ITEM_HEAL_STAFF);
  // Staff power 10 + MAG 4 - the ally's RES 3.
  EXPECT_EQ(x.unit2.damage, 11);
  // Experience and the eight growth entries come from the healer, the acting unit, not from the
  // ally.
  EXPECT_EQ(x.unit2.expTarget, healer->exp);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(x.growth[i], healer->growth[i]);

  // Only unit2Id changes and targetKind stays kTargetAlly, so a second set-up replaces unit2 with
  // the dancer, whose White Ribbon gives kind ITEM_ACCESSORY.
  CPlayerCharacter* dancer = Deploy(10, 4, 5);
  Give(dancer, kWhiteRibbon);
  g_CombatExchange.unit2Id = 10;
  SetupCombatExchange(g_CombatExchange);
  EXPECT_EQ(x.unit2.weaponKind, ITEM_ACCESSORY);
  EXPECT_EQ(x.unit2.name, dancer->name);
}

TEST_F(Forecast, TrapCommandNamesTheTrapItemAndKeepsUnitOne) {
  CPlayerCharacter* p = Deploy(0, 5, 5);
  Give(p, kIronSword);
  // The sword is given first, so the trap item lands in inventory slot 1, the slot that trapSlot
  // and trapItemIndex name.
  Give(p, kBearTrapItem);
  p->trapSlot = 1;
  p->trapItemIndex = p->inventory[1];
  // A marker in unit1's name shows that the trap set-up leaves unit1 untouched.
  g_CombatExchange.unit1.name = "before";
  g_CombatExchange.targetKind = kTargetTrapCell;
  SetupCombatExchange(g_CombatExchange);
  EXPECT_EQ(g_CombatExchange.trapSlot, 1);
  EXPECT_EQ(g_CombatExchange.unit2.trapItemName, PartyItemAt(p->trapItemIndex)->name);
  EXPECT_EQ(g_CombatExchange.unit1.name, "before");

  // A trap index outside the party list names nothing (and reads nothing).
  p->trapItemIndex = 9999;
  // A marker that the set-up must not overwrite.
  g_CombatExchange.unit2.trapItemName = "kept";
  SetupCombatExchange(g_CombatExchange);
  EXPECT_EQ(g_CombatExchange.unit2.trapItemName, "kept");
}

TEST_F(Forecast, ResetGivesTheStartNumbersAndClearsAHalfRunExchange) {
  CombatExchange& x = g_CombatExchange;
  // Each field is first moved off its start value, so each expectation below shows that the reset
  // writes it.
  x.unit2Id = 4;
  x.distance = 2;
  x.trapSlot = 3;
  x.state = EXCHANGE_COUNTER;
  x.previousState = EXCHANGE_COUNTER;
  x.unit2Connected = 1;
  x.criticalHit = 1;
  x.strikeHit = 1;
  x.unit1.maxHp = 40;
  x.unit2.damage = 9;
  // The name and targetKind are set as well, and must survive the reset unchanged.
  x.unit1.name = "name";
  x.targetKind = 3;
  ResetCombatExchange(x);
  EXPECT_EQ(x.unit2Id, 0);
  EXPECT_EQ(x.distance, 99);
  EXPECT_EQ(x.trapSlot, -1);
  EXPECT_EQ(x.state, 0);
  EXPECT_EQ(x.unit2Connected, 0);
  EXPECT_EQ(x.criticalHit, 0);
  EXPECT_EQ(x.strikeHit, 0);
  EXPECT_EQ(x.unit1.maxHp, 10);
  EXPECT_EQ(x.unit1.shownHp, 10);
  EXPECT_EQ(x.unit2.damage, 0);
  EXPECT_EQ(x.unit1.name, "name");
  EXPECT_EQ(x.targetKind, 3);
}

// The forecast's keys: decide only from the third phase frame and only with
// a target; decide before cancel; the trap command lays its trap.
class ForecastKeys : public CombatWorld {
 protected:
  // Each key test starts with actor id 0 holding a sword at (5, 5), the enemy at (6, 5), the actor
  // in unit2Id, an enemy target and the scene in the forecast phase. Rebuild follows the
  // placements, as it does after every move in these tests.
  void SetUp() override {
    CombatWorld::SetUp();
    actor_ = Deploy(0, 5, 5);
    Give(actor_, kIronSword);
    enemy_ = AddEnemy(6, 5);
    Rebuild();
    g_CombatExchange.unit2Id = 0;
    g_CombatExchange.targetKind = kTargetEnemy;
    g_BattleScene.phase = PHASE_FORECAST;
  }
  // One forecast frame: sets the phase frame count and this frame's pressed keys, then runs
  // UpdateCombatForecast once.
  void Frame(int32_t phaseFrame, ButtonMask pressed) {
    g_BattleScene.phaseFrame = phaseFrame;
    InputMasks.pressed = pressed;
    UpdateCombatForecast(g_CombatExchange);
  }
  CPlayerCharacter* actor_ = nullptr;
  CEnemyCharacter* enemy_ = nullptr;
};

TEST_F(ForecastKeys, DecideStartsTheExchangeFromThePhasesThirdFrame) {
  // On phase frame 2 decide is ignored, yet the update has already put the enemy's list index in
  // unit1Id.
  Frame(2, kButtonDecide);
  EXPECT_EQ(g_BattleScene.phase, PHASE_FORECAST);
  EXPECT_EQ(g_CombatExchange.unit1Id, enemy_->listIndex);
  // From frame 3 decide is taken, and it wins over cancel pressed in the same frame. The exchange
  // starts at its first action with firstStriker 1 and frame 0.
  Frame(3, kButtonDecide | kButtonCancel);
  EXPECT_EQ(g_BattleScene.phase, PHASE_EXCHANGE);
  EXPECT_EQ(g_CombatExchange.state, EXCHANGE_FIRST_ACTION);
  EXPECT_EQ(g_CombatExchange.firstStriker, 1);
  EXPECT_EQ(g_CombatExchange.frame, 0);
}

TEST_F(ForecastKeys, DecideIsRefusedWithoutATarget) {
  // Moving the enemy to (9, 9) and rebuilding leaves no target. Frame 5 is past the frame-3 gate,
  // so the refusal comes only from the missing target.
  SetGridPosition(enemy_, 9, 9);
  Rebuild();
  Frame(5, kButtonDecide);
  EXPECT_EQ(g_BattleScene.phase, PHASE_FORECAST);
  EXPECT_EQ(g_CombatExchange.state, EXCHANGE_NONE);
}

TEST_F(ForecastKeys, CancelReturnsToTheCommandMenu) {
  // A trap slot is set so the test can show that cancel clears it to -1.
  actor_->trapSlot = 2;
  // Recording starts just before the cancel frame, so only that frame's sounds are compared.
  kit::StartRecording();
  Frame(4, kButtonCancel);
  EXPECT_EQ(SoundsOf(kit::StopRecording()), std::vector<int32_t>{SE_FOCUS_CANCEL});
  EXPECT_EQ(g_BattleScene.phase, PHASE_COMMAND);
  EXPECT_EQ(g_BattleScene.phaseFrame, 0);
  EXPECT_EQ(actor_->trapSlot, -1);
  // The cursor goes back to the actor's cell.
  EXPECT_EQ(g_MapCursor.cursorX, 5);
  EXPECT_EQ(g_MapCursor.cursorY, 5);
}

TEST_F(ForecastKeys, TrapDecideLaysABearTrapAndEndsTheAction) {
  Give(actor_, kBearTrapItem);
  actor_->trapSlot = 1;
  actor_->trapItemIndex = actor_->inventory[1];
  g_CombatExchange.targetKind = kTargetTrapCell;
  // The cursor starts on the actor's own cell; the keyless frame 0 only moves it.
  g_MapCursor.cursorX = 5;
  g_MapCursor.cursorY = 5;
  Frame(0, 0);  // the cursor moves onto the first free neighbour: (5, 4)
  ASSERT_EQ(g_MapCursor.cursorX, 5);
  ASSERT_EQ(g_MapCursor.cursorY, 4);
  Frame(3, kButtonDecide);
  // Decide on frame 3 lays exactly one bear trap on the cursor's cell, ends the actor's action and
  // returns to the free cursor without starting an exchange.
  ASSERT_EQ(g_BattleField.traps.size(), 1u);
  EXPECT_EQ(g_BattleField.traps[0]->kind, kTrapKindBearTrap);
  EXPECT_EQ(g_BattleField.traps[0]->cellX, 5);
  EXPECT_EQ(g_BattleField.traps[0]->cellY, 4);
  EXPECT_EQ(g_BattleScene.phase, PHASE_FREE_CURSOR);
  EXPECT_EQ(actor_->acted, kActedDone);
  EXPECT_EQ(g_CombatExchange.state, EXCHANGE_NONE);
  EXPECT_EQ(actor_->inventory[1], actor_->trapItemIndex);  // the item stays
}

}  // namespace
