// A whole battle played through the real frame loop on the shipped data
// set, to the trial end and back to the title. A small player picks, each
// player phase, a ready unit and the first enemy left, puts the unit beside
// it, and attacks through the keys (choose, act in place, attack, confirm);
// with no ready unit it ends the turn through the system menu. The party is
// made strong and the rolls are seeded, so every enemy falls.
#include "battle/combat/combat_exchange.h"
#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "battle/units/player_commands.h"
#include "game_session.h"

namespace {

using session::Frame;

constexpr uint32_t kSeed = 2024;

// A free, passable cell next to the unit, or false.
bool FreeCellBeside(const CBaseCharacter& unit, int32_t& outX, int32_t& outY) {
  const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& s : steps) {
    const int32_t x = unit.cellX + s[0], y = unit.cellY + s[1];
    if (!IsMapCell(x, y)) continue;
    const int32_t i = GridIndex(x, y);
    if (g_BattleField.unitSideGrid[i] != kSideNone ||
        g_BattleField.obstacleKindGrid[i] == kObstacleBlocking || g_BattleField.trapKindGrid[i] != 0) {
      continue;
    }
    outX = x;
    outY = y;
    return true;
  }
  return false;
}

void PutCursorOn(int32_t x, int32_t y) {
  g_MapCursor.cursorX = x;
  g_MapCursor.cursorY = y;
}

int32_t LiveEnemies() {
  int32_t n = 0;
  for (const CEnemyCharacter* e : g_BattleField.enemies) n += e->dead == 0 ? 1 : 0;
  return n;
}

TEST(WholeBattle, EveryEnemyFallsTheTrialEndPlaysAndTheTitleReturns) {
  if (!harness::ShippedDataSetBuilt()) GTEST_SKIP() << "data.bin has not been built";
  bool keyDown = false, sawTrialEnd = false, backAtTitle = false;
  int32_t turnsEnded = 0, enemiesAtTrialEnd = -1;
  CPlayerCharacter* actor = nullptr;
  session::Run(
      [&](Frame& f) {
        // Keys go down for one frame and stay up for the next.
        if (keyDown) {
          keyDown = false;
          return true;
        }
        auto tap = [&](uint32_t key) {
          f.Press(key);
          keyDown = true;
        };
        if (f.index() == 2) {
          // A new game in the first slot, already at its battle.
          session::EnterNewGameBattle();
          for (CPlayerCharacter* p : g_BattleField.players) {
            if (p->deployed != 1) continue;
            p->STR = p->MAG = p->SKL = p->SPD = p->LUK = p->DEF = p->RES = 99;
            p->maxHp = p->hp = 999;
          }
          LunaRand::Seed(kSeed);
          return true;
        }
        if (f.index() < 2) return true;
        if (sawTrialEnd && CurrentScene == SCENE_TITLE) {
          backAtTitle = true;
          return false;
        }
        if (CurrentScene != SCENE_BATTLE) return false;
        const BattleScene& s = g_BattleScene;
        switch (s.phase) {
          case PHASE_FREE_CURSOR: {
            if (actor != nullptr && actor->acted == kActedDone) actor = nullptr;
            if (actor != nullptr) {
              tap(session::kKeyDecide);
              return true;
            }
            CEnemyCharacter* target = nullptr;
            for (CEnemyCharacter* e : g_BattleField.enemies) {
              if (e->dead == 0) {
                target = e;
                break;
              }
            }
            for (CPlayerCharacter* p : g_BattleField.players) {
              if (target != nullptr && p->deployed == 1 && p->dead == 0 && p->acted == kActedReady) {
                actor = p;
                break;
              }
            }
            int32_t x = 0, y = 0;
            if (actor != nullptr && FreeCellBeside(*target, x, y)) {
              SetGridPosition(actor, x, y);
              PutCursorOn(x, y);
              return true;  // the grids take the new cell next frame
            }
            actor = nullptr;
            // Nobody left to act: the system menu from an empty cell.
            for (int32_t cy = 0; cy <= MapBounds.maxY && actor == nullptr; ++cy) {
              for (int32_t cx = 0; cx <= MapBounds.maxX; ++cx) {
                const int32_t i = GridIndex(cx, cy);
                if (g_BattleField.unitSideGrid[i] == kSideNone) {
                  PutCursorOn(cx, cy);
                  tap(session::kKeyDecide);
                  return true;
                }
              }
            }
            return true;
          }
          case PHASE_PATH_INPUT:
            tap(session::kKeyDecide);  // act where the unit stands
            return true;
          case PHASE_COMMAND: {
            if (actor == nullptr || actor->menuFrame <= 6) return true;
            int32_t want = -1;
            for (int32_t i = 0; i < actor->commandCount; ++i) {
              if (actor->commandList[i] == COMMAND_ATTACK) want = i;
            }
            for (int32_t i = 0; i < actor->commandCount && want < 0; ++i) {
              if (actor->commandList[i] == COMMAND_WAIT) want = i;
            }
            tap(actor->commandCursor == want ? session::kKeyDecide : session::kKeyDown);
            return true;
          }
          case PHASE_FORECAST:
            if (s.phaseFrame >= 3) tap(session::kKeyDecide);
            return true;
          case PHASE_EXCHANGE:
          case PHASE_ENEMY_TURN:
            if (g_CombatExchange.state == EXCHANGE_STAT_PANEL && g_CombatExchange.frame > 150) {
              tap(session::kKeyDecide);
            }
            return true;
          case PHASE_SYSTEM_MENU:
            if (s.confirmOpen == 1) {
              tap(s.confirmCursor == 0 ? session::kKeyDecide : session::kKeyLeft);
            } else if (s.menuCursor != 4) {
              tap(session::kKeyUp);  // 0 wraps round to the last entry
            } else {
              ++turnsEnded;
              tap(session::kKeyDecide);
            }
            return true;
          case PHASE_TRIAL_END:
            if (!sawTrialEnd) enemiesAtTrialEnd = LiveEnemies();
            sawTrialEnd = true;
            if ((s.phaseFrame >= 90 && s.phaseFrame < 500) || s.phaseFrame >= 600) {
              tap(session::kKeyDecide);
            }
            return true;
          case PHASE_GAME_OVER:
            ADD_FAILURE() << "game over";
            return false;
          default:
            return true;
        }
      },
      6000);
  EXPECT_TRUE(sawTrialEnd);
  EXPECT_EQ(enemiesAtTrialEnd, 0);
  EXPECT_TRUE(backAtTitle);
  EXPECT_LE(turnsEnded, 3);
  EXPECT_EQ(GameInProgress, 0);
  EXPECT_TRUE(g_BattleField.enemies.empty()) << "the stage's units are freed";
}

}  // namespace
