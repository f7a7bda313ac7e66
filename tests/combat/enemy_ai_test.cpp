// The enemy AI on small ASCII maps: the scores of both AI types, their
// tie-breaks, enemies that cannot reach anybody, boxed in or held by a bear
// trap, the path built from the plan and the steps of the enemy turn.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/field/movement.h"
#include "combat_world.h"

namespace {

// Map letters: '.' floor, '#' wall, 'E' the acting enemy (list index 0),
// 'e' further enemies, 'a'..'n' the deployed player of id 0..13. Rows are y,
// columns x.
class EnemyAi : public CombatWorld {
 protected:
  void Load(const std::vector<std::string>& rows, int32_t aiType = 0, int32_t move = 3) {
    std::vector<std::pair<int32_t, int32_t>> others;
    for (int32_t y = 0; y < static_cast<int32_t>(rows.size()); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(rows[y].size()); ++x) {
        const char c = rows[y][x];
        if (c == 'E') {
          enemy_ = AddEnemy(x, y, kEnemyBlade, aiType);
          enemy_->move = move;
        } else if (c == 'e') {
          others.push_back({x, y});
        } else if (c >= 'a' && c <= 'n') {
          Deploy(c - 'a', x, y);
        } else if (c == '#') {
          CObjectChip wall;
          wall.kind = 100;
          wall.x = x;
          wall.y = y;
          SpawnObstacleFromChip(wall, g_BattleField,
                                static_cast<int32_t>(g_BattleField.obstacles.size()));
        }
      }
    }
    ASSERT_NE(enemy_, nullptr);
    for (const auto& [x, y] : others) AddEnemy(x, y);
    Rebuild();
    g_BattleField.enemyTurn.actingEnemy = 0;
    ComputeMoveRange(enemy_, g_BattleField);
  }

  // Runs steps 2 (plan) and 3 (path) of the enemy turn.
  void Plan() {
    g_BattleField.enemyTurn.enemyTurnStep = ENEMY_STEP_PLAN;
    UpdateEnemyTurn(g_BattleField);
    UpdateEnemyTurn(g_BattleField);
  }

  std::vector<int32_t> Path() const {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < g_MapCursor.pathLength; ++i) codes.push_back(g_MapCursor.pathCodes[i]);
    return codes;
  }

  const EnemyTurnState& Turn() const { return g_BattleField.enemyTurn; }

  CEnemyCharacter* enemy_ = nullptr;
};

// The scores on a single row: the enemy stands still (move 0) and rates its
// own cell against one player at a distance. Enemy attack 5, DEF 3; the
// player DEF 3 and attack 6 unless said.
struct ScoreCase {
  const char* what;
  int32_t aiType;
  std::string row;
  int32_t playerHp;
  int32_t playerWeaponKind;
  int32_t enemyAttack;
  int32_t score;
};

TEST_F(EnemyAi, ScoresOfBothTypes) {
  const ScoreCase cases[] = {
      {"type 0: kill bonus, +20, DEF - attack", 0, "Ea", 2, ITEM_SWORD, 5, 2 + 50 + 20 - 3},
      {"type 0: against a staff holder", 0, "Ea", 2, ITEM_HEAL_STAFF, 5, 72},
      {"type 0: no kill", 0, "Ea", 20, ITEM_SWORD, 5, 2 + 20 - 3},
      {"type 0: no damage floors at -20", 0, "Ea", 20, ITEM_ACCESSORY, 1, -20},
      {"type 0: out of range", 0, "E...a", 20, ITEM_SWORD, 5, -10 - 4},
      {"type 1: in range", 1, "Ea", 2, ITEM_SWORD, 5, 2 + 20 - 3},
      {"type 1: no damage floors at -10", 1, "Ea", 20, ITEM_OTHER_STAFF, 1, -10},
      {"type 1: out of range", 1, "E...a", 20, ITEM_SWORD, 5, -50 - 4},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    enemy_ = nullptr;
    Load({c.row}, c.aiType, 0);
    CPlayerCharacter* p = g_BattleField.players[0];
    p->hp = c.playerHp;
    p->DEF = 3;
    p->attack = 6;
    p->weaponKind = c.playerWeaponKind;
    enemy_->attack = c.enemyAttack;
    enemy_->DEF = 3;
    Plan();
    EXPECT_EQ(Turn().bestScore, c.score);
    EXPECT_EQ(Turn().targetPlayer, 0);
    TearDown();
  }
}

TEST_F(EnemyAi, EqualPlayersGoToTheEarlierOne) {
  Load({"..c..",
        ".bEa.",
        "....."}, 0, 0);
  Plan();
  EXPECT_EQ(Turn().targetPlayer, 0);
  EXPECT_EQ(Turn().plannedX, 2);
  EXPECT_EQ(Turn().plannedY, 1);
}

TEST_F(EnemyAi, EqualCellsGoToTheSmallerXThenY) {
  // The player can be reached from (1,2), (2,1), (3,2) and (2,3): all score
  // alike, so the smallest x wins. Then with only (2,0) and (2,2): smaller y.
  Load({".....",
        ".....",
        "..a..",
        ".....",
        "E...."}, 0, 6);
  Plan();
  EXPECT_EQ(Turn().plannedX, 1);
  EXPECT_EQ(Turn().plannedY, 2);
  EXPECT_EQ(g_CombatExchange.distance, 1);

  SetUp();
  enemy_ = nullptr;
  Load({".....",
        "E#a#.",
        "....."}, 0, 6);
  Plan();
  EXPECT_EQ(Turn().plannedX, 2);
  EXPECT_EQ(Turn().plannedY, 0);
  EXPECT_EQ(Path(), (std::vector<int32_t>{8, 6, 6}));
}

TEST_F(EnemyAi, TypeZeroOutOfReachClosesInAndDoesNotFight) {
  Load({"E..........a"}, 0, 3);
  Plan();
  EXPECT_EQ(Turn().plannedX, 3);
  EXPECT_EQ(Turn().plannedY, 0);
  EXPECT_EQ(Turn().bestScore, -10 - 8);
  EXPECT_EQ(Path(), (std::vector<int32_t>{6, 6, 6}));
  // Arrived, but the plan is negative: the action ends.
  SetGridPosition(enemy_, 3, 0);
  g_BattleField.enemyTurn.enemyTurnStep = ENEMY_STEP_ENGAGE;
  UpdateEnemyTurn(g_BattleField);
  EXPECT_EQ(Turn().enemyTurnStep, ENEMY_STEP_CHOOSE);
  EXPECT_EQ(enemy_->acted, kActedDone);
  EXPECT_EQ(g_CombatExchange.state, EXCHANGE_NONE);
}

TEST_F(EnemyAi, WithoutAPlanTheEnemyStays) {
  // A type-1 enemy with nobody in reach, and an AI type that plans nothing,
  // stay on their cells even when an earlier plan named another cell.
  for (int32_t aiType : {1, 7}) {
    SCOPED_TRACE(aiType);
    SetUp();
    enemy_ = nullptr;
    Load({"E.e.......a"}, aiType, 3);
    g_BattleField.enemyTurn.plannedX = 2;
    g_BattleField.enemyTurn.plannedY = 0;
    Plan();
    EXPECT_LT(Turn().bestScore, 0);
    EXPECT_EQ(Turn().plannedX, 0);
    EXPECT_EQ(Turn().plannedY, 0);
    EXPECT_TRUE(Path().empty());
    TearDown();
  }
}

TEST_F(EnemyAi, BoxedInOrHeldItFightsOnlyFromItsOwnCell) {
  Load({".###.",
        ".#E#a",
        ".###."}, 0, 4);
  Plan();
  EXPECT_EQ(Turn().plannedX, 2);
  EXPECT_EQ(Turn().plannedY, 1);
  EXPECT_TRUE(Path().empty());

  SetUp();
  enemy_ = nullptr;
  Load({"....",
        ".Ea.",
        "...."}, 0, 4);
  enemy_->status = kStatusHeld;
  Plan();
  EXPECT_EQ(Turn().plannedX, 1);
  EXPECT_EQ(Turn().plannedY, 1);
  EXPECT_GE(Turn().bestScore, 0);
  EXPECT_TRUE(Path().empty());
}

TEST_F(EnemyAi, AnUnknownWeaponReachesNobody) {
  Load({"Ea"}, 0, 0);
  enemy_->equipped = 999;
  Plan();
  EXPECT_EQ(Turn().bestScore, -10 - 1);
}

TEST_F(EnemyAi, CellsOfOtherEnemiesAreNotCandidates) {
  // The only cell next to the player is held by another enemy.
  Load({"E.ea#"}, 0, 3);
  Plan();
  EXPECT_NE(Turn().plannedX, 2);
  EXPECT_LT(Turn().bestScore, 0);
}

TEST_F(EnemyAi, WindowStopsAtTheGridEdge) {
  MapBounds.maxX = 99;
  MapBounds.maxY = 99;
  enemy_ = AddEnemy(98, 99, kEnemyBlade, 0);
  enemy_->move = 6;
  Deploy(0, 99, 96);
  Rebuild();
  ComputeMoveRange(enemy_, g_BattleField);
  Plan();
  EXPECT_GE(Turn().bestScore, 0);
  EXPECT_LE(Turn().plannedX, 99);
  EXPECT_EQ(Turn().plannedX, 98);
  EXPECT_EQ(Turn().plannedY, 96);
}

TEST_F(EnemyAi, PathNeverOutgrowsTheCursorsStore) {
  // A move of 40 from a damaged file: the path keeps at most 19 codes and a
  // 0 after them.
  Load({"E...................................a"}, 0, 40);
  Plan();
  EXPECT_LE(g_MapCursor.pathLength, 19);
  EXPECT_EQ(g_MapCursor.pathCodes[19], 0);
}

TEST_F(EnemyAi, StepsChooseFightAndEnd) {
  Load({"E.a",
        "..."}, 0, 3);
  enemy_->attack = 30;
  g_BattleScene.phase = PHASE_ENEMY_TURN;
  g_BattleField.enemyTurn.enemyTurnStep = ENEMY_STEP_CHOOSE;
  UpdateEnemyTurn(g_BattleField);
  EXPECT_EQ(Turn().enemyTurnStep, ENEMY_STEP_RANGE);
  UpdateEnemyTurn(g_BattleField);
  Plan();
  EXPECT_EQ(Path(), std::vector<int32_t>{6});
  // The walk: the enemy arrives on its plan.
  SetGridPosition(enemy_, Turn().plannedX, Turn().plannedY);
  g_BattleField.enemyTurn.enemyTurnStep = ENEMY_STEP_ENGAGE;
  UpdateEnemyTurn(g_BattleField);
  EXPECT_EQ(Turn().enemyTurnStep, ENEMY_STEP_COMBAT);
  const CombatExchange& x = g_CombatExchange;
  EXPECT_EQ(x.state, EXCHANGE_FIRST_ACTION);
  EXPECT_EQ(x.firstStriker, 0);
  EXPECT_EQ(x.unit1Id, 0);
  EXPECT_EQ(x.unit2Id, 0);
  EXPECT_EQ(x.distance, 1);
  EXPECT_EQ(x.panelSlide[2], -50);

  // With every enemy done, step 0 ends the enemy phase on that frame.
  enemy_->acted = kActedDone;
  g_BattleField.enemyTurn.enemyTurnStep = ENEMY_STEP_CHOOSE;
  UpdateEnemyTurn(g_BattleField);
  EXPECT_EQ(g_BattleScene.phase, PHASE_ENEMY_END);
}

}  // namespace
