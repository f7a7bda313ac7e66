// One player attack played through the real frame loop on the built data
// set: the keys choose the unit, act without moving, pick the attack and
// confirm the forecast; the HP on both sides afterwards are what the
// forecast's numbers and the seeded rolls give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

TEST(ExchangeRun, PlayerAttackEndsAsForecastAndRollsSay) {
  const std::string game = std::string(Q_BINARY_DIR) + "/game";
  if (!std::filesystem::exists(game + "/data.bin")) GTEST_SKIP() << "data.bin has not been built";
  const std::string saves = harness::MakeTempFolder("combat-run");
  setenv("XDG_DATA_HOME", saves.c_str(), 1);
  setenv("HOME", saves.c_str(), 1);

  harness::FrameRunOptions options;
  options.programFolder = game;
  options.init = GameInit;
  options.main = GameMain;
  harness::FrameRun run;

  bool keyDown = false;
  bool sawExchange = false;
  bool done = false;
  CEnemyCharacter* enemy = nullptr;
  CPlayerCharacter* actor = nullptr;
  int32_t enemyHpBefore = 0, actorHpBefore = 0;
  CombatExchange forecast;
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
    if (phase == PHASE_FREE_CURSOR && actor != nullptr && !sawExchange) tap();
    if (phase == PHASE_PATH_INPUT) tap();
    if (phase == PHASE_COMMAND && actor->menuFrame > 6) tap();
    if (phase == PHASE_FORECAST && g_BattleScene.phaseFrame >= 3) {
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
      return false;
    }
    return f.index() < 3000;
  });

  ASSERT_TRUE(done) << "the exchange did not run to its end";
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(forecast.unit1Id, enemy->listIndex);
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
  EXPECT_EQ(enemy->hp, enemyHp);
  EXPECT_EQ(actor->hp, actorHp);
  EXPECT_EQ(actor->acted, kActedDone);
  EXPECT_GT(forecast.unit2.damage, 0);
}

}  // namespace
