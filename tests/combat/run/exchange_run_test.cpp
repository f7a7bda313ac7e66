// One player attack played through the real frame loop on the built data
// set: the keys choose the unit, act without moving, pick the attack and
// confirm the forecast; the HP on both sides afterwards are what the
// forecast's numbers and the seeded rolls give, and the forecast's window
// shows on the screen. Then one whole enemy phase runs and hands back to the
// player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/combat/combat_exchange.h"
#include "battle/field/battle_field.h"
#include "battle/field/battle_state.h"
#include "battle/items/item.h"
#include "battle/scene/battle_scene.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "frame/game_main.h"
#include "frame/scene.h"
#include "kit/luna.h"
#include "support/harness.h"

namespace {

constexpr uint32_t kDikDecide = 44;
constexpr uint32_t kSeed = 12345;

// What one strike does to the defender's HP with the rolls from `next`.
int32_t Strike(const std::vector<int32_t>& rolls, size_t& next, const CombatUnitInfo& attacker,
               int32_t hp) {
  if (rolls[next++] > attacker.hitChance) return hp;
  const bool critical = rolls[next++] < attacker.critChance;
  return std::max(0, hp - attacker.damage * (critical ? 2 : 1));
}

// Per cent of the pixels of a 320 x 120 area whose colour is the combat
// window's panel blue.
int PanelPixels(const harness::Image& image, int x0, int y0) {
  int blue = 0;
  for (int y = y0; y < y0 + 120; ++y) {
    for (int x = x0; x < x0 + 320; ++x) {
      const harness::Pixel p = image.At(x, y);
      if (p.b > p.r + 20 && p.b > p.g + 10) ++blue;
    }
  }
  return blue * 100 / (320 * 120);
}

TEST(ExchangeRun, PlayerAttackThenEnemyPhase) {
  if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
  harness::UseScratchSaves("combat-run");

  harness::FreshGameRecords();
  harness::FrameRunOptions options = harness::ShippedGameOptions();
  harness::FrameRun run;

  bool keyDown = false;
  bool sawExchange = false;
  bool done = false;
  bool enemyPhaseStarted = false;
  bool enemyPhaseSeen = false;
  bool enemyPhaseDone = false;
  int32_t enemyHpAfterAttack = 0, actorHpAfterAttack = 0;
  bool negativeHpSeen = false;
  bool sharedCell = false;
  int32_t enemyListIndex = -1;
  CEnemyCharacter* enemy = nullptr;
  CPlayerCharacter* actor = nullptr;
  int32_t enemyHpBefore = 0, actorHpBefore = 0;
  CombatExchange forecast;
  harness::Image forecastShown, afterExchange;
  run.Run(options, [&](harness::FrameControl& f) {
    // A key is down for one frame, then up for at least one.
    if (keyDown) {
      f.SetKey(kDikDecide, false);
      keyDown = false;
      return true;
    }
    auto tap = [&] {
      f.SetKey(kDikDecide, true);
      keyDown = true;
    };
    if (f.index() == 0) return true;
    if (f.index() == 1) {
      InitPartyStats();
      SetupStartingItems();
      StartBattle();
      CurrentScene = SCENE_BATTLE;
      return true;
    }
    if (CurrentScene != SCENE_BATTLE) return false;
    const int32_t phase = g_BattleScene.phase;
    if (phase == PHASE_FREE_CURSOR && !sawExchange && actor == nullptr) {
      // Put the first character on a free cell next to the first enemy,
      // with the cursor on it.
      actor = g_BattleField.players[0];
      enemy = g_BattleField.enemies.at(0);
      const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& s : steps) {
        const int32_t x = enemy->cellX + s[0];
        const int32_t y = enemy->cellY + s[1];
        if (!IsMapCell(x, y)) continue;
        const int32_t i = GridIndex(x, y);
        if (g_BattleField.unitSideGrid[i] != kSideNone ||
            g_BattleField.obstacleKindGrid[i] == kObstacleBlocking)
          continue;
        SetGridPosition(actor, x, y);
        break;
      }
      g_MapCursor.cursorX = actor->cellX;
      g_MapCursor.cursorY = actor->cellY;
      g_MapCursor.cursorPixelX = static_cast<float>(actor->cellX * 60);
      g_MapCursor.cursorPixelY = static_cast<float>(actor->cellY * 60);
      enemyHpBefore = enemy->hp;
      actorHpBefore = actor->hp;
      return true;
    }
    if (done) {
      // The enemy phase: started as the system menu's end-turn entry does,
      // with every deployed character made sturdy enough not to fall.
      if (!enemyPhaseStarted) {
        for (CPlayerCharacter* p : g_BattleField.players) {
          if (p->deployed == 1) p->hp = p->maxHp = 99;
        }
        g_BattleScene.phase = PHASE_ENEMY_START;
        g_BattleScene.phaseFrame = 0;
        enemyPhaseStarted = true;
        return true;
      }
      for (CPlayerCharacter* p : g_BattleField.players) negativeHpSeen |= p->hp < 0;
      if (phase == PHASE_ENEMY_TURN) enemyPhaseSeen = true;
      const CombatExchange& x = g_CombatExchange;
      if (phase == PHASE_ENEMY_TURN && x.state == EXCHANGE_STAT_PANEL && x.frame > 150) tap();
      if (enemyPhaseSeen && phase == PHASE_FREE_CURSOR) {
        enemyPhaseDone = true;
        const auto& enemies = g_BattleField.enemies;
        for (size_t i = 0; i < enemies.size(); ++i) {
          for (size_t j = i + 1; j < enemies.size(); ++j) {
            sharedCell |= enemies[i]->dead == 0 && enemies[j]->dead == 0 &&
                          enemies[i]->cellX == enemies[j]->cellX &&
                          enemies[i]->cellY == enemies[j]->cellY;
          }
        }
        return false;
      }
      return f.index() < 20000;
    }
    if (phase == PHASE_FREE_CURSOR && actor != nullptr && !sawExchange) tap();
    if (phase == PHASE_PATH_INPUT) tap();
    if (phase == PHASE_COMMAND && actor->menuFrame > 6) tap();
    // The window has faded and slid in by its twentieth frame.
    if (phase == PHASE_FORECAST && g_BattleScene.phaseFrame >= 20) {
      forecastShown = f.LastFrame();
      forecast.unit1 = g_CombatExchange.unit1;
      forecast.unit2 = g_CombatExchange.unit2;
      forecast.distance = g_CombatExchange.distance;
      forecast.unit1Id = g_CombatExchange.unit1Id;
      LunaRand::Seed(kSeed);
      tap();
    }
    if (phase == PHASE_EXCHANGE) {
      sawExchange = true;
      const CombatExchange& x = g_CombatExchange;
      if (x.state == EXCHANGE_STAT_PANEL && x.frame > 150) tap();
    }
    if (sawExchange && phase != PHASE_EXCHANGE) {
      done = true;
      afterExchange = f.LastFrame();
      enemyHpAfterAttack = enemy->hp;
      enemyListIndex = enemy->listIndex;
      actorHpAfterAttack = actor->hp;
      return true;
    }
    return f.index() < 3000;
  });

  ASSERT_TRUE(done) << "the player's exchange did not run to its end";
  // (The units themselves are gone once the game has shut down.)
  EXPECT_EQ(forecast.unit1Id, enemyListIndex);
  EXPECT_EQ(forecast.unit1.shownHp, enemyHpBefore);
  EXPECT_EQ(forecast.unit2.shownHp, actorHpBefore);

  LunaRand::Seed(kSeed);
  std::vector<int32_t> rolls;
  for (int32_t i = 0; i < 4; ++i) rolls.push_back(LunaRand::GetInt(0, 100));
  size_t next = 0;
  const int32_t enemyHp = Strike(rolls, next, forecast.unit2, enemyHpBefore);
  int32_t actorHp = actorHpBefore;
  const CombatUnitInfo& e = forecast.unit1;
  if (enemyHp > 0 && forecast.distance >= e.rangeMin && forecast.distance <= e.rangeMax &&
      e.weaponKind != ITEM_HEAL_STAFF && e.weaponKind != ITEM_OTHER_STAFF &&
      e.weaponKind != ITEM_ACCESSORY) {
    actorHp = Strike(rolls, next, e, actorHp);
  }
  EXPECT_EQ(enemyHpAfterAttack, enemyHp);
  EXPECT_EQ(actorHpAfterAttack, actorHp);
  EXPECT_GT(forecast.unit2.damage, 0);

  // The forecast's two unit panels cover the map below their portraits and
  // HP bars (the panels are slate blue, the map green); once the exchange is
  // over the map shows there again.
  ASSERT_FALSE(forecastShown.empty());
  ASSERT_FALSE(afterExchange.empty());
  const struct Area {
    const char* what;
    int x, y;
  } panels[] = {{"unit 1's panel", 170, 310}, {"unit 2's panel", 580, 310}};
  for (const Area& a : panels) {
    EXPECT_GT(PanelPixels(forecastShown, a.x, a.y), 95) << a.what << " in the forecast";
    EXPECT_LT(PanelPixels(afterExchange, a.x, a.y), 50) << a.what << " after the exchange";
  }

  // Every enemy had its turn and the player phase came back; no two live
  // enemies ended on one cell and no HP went below 0.
  EXPECT_TRUE(enemyPhaseDone);
  EXPECT_FALSE(negativeHpSeen);
  EXPECT_FALSE(sharedCell);
}

}  // namespace
