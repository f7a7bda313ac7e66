// The order of one battle frame's drawing, recorded through the kit: every
// batch begun, then the map, the cursor, the traps, the phase's own drawing,
// the units, the HUD and the wipe, then every batch ended before the scene.
#include <string>
#include <vector>

#include "battle/combat/combat_exchange.h"
#include "battle/field/trap.h"
#include "scene_fixture.h"

namespace {

class FrameOrder : public SceneTest {
 protected:
  // What one frame submits, as a list of layer names without repeats in a row.
  std::vector<std::string> Layers() {
    kit::StartRecording();
    Frame();
    std::vector<std::string> layers;
    for (const kit::RecordedCall& c : kit::StopRecording()) {
      std::string name;
      const int slot = slotOf_.count(c.object) ? slotOf_[c.object] : -1;
      if (c.op == "LunaSprite::Begin") {
        name = "begin";
      } else if (c.op == "LunaSprite::End") {
        name = "end";
      } else if (c.op == "Luna3D::BeginScene") {
        name = "scene";
      } else if (c.op == "LunaSprite::DrawQuad" || c.op == "LunaSprite::DrawQuadRotated") {
        const bool rotated = c.op == "LunaSprite::DrawQuadRotated";
        if (slot == 15) name = "map";
        else if (slot == 35 && c.src.y == 582) name = "cursor";
        else if (slot == 35 && rotated) name = "arrows";
        else if (slot == 33) name = "trap";
        else if (slot == 23) name = "banner";
        else if (slot == 36) name = "menu";
        else if (slot == 41) name = "units";
        else if (slot == 35 && c.src.y == 296) name = "hud";
        else continue;
      } else {
        continue;
      }
      if (layers.empty() || layers.back() != name) layers.push_back(name);
    }
    return layers;
  }
};

TEST_F(FrameOrder, OneFrameOfEachPhase) {
  Deploy(0, 5, 5);
  AddEnemy(12, 5);
  PlaceTrapAtCell(8, 8, g_BattleField, kTrapKindBearTrap);
  const struct Case {
    int phase;
    std::vector<std::string> layers;
  } cases[] = {
      {PHASE_PLAYER_BANNER,
       {"begin", "map", "cursor", "trap", "banner", "units", "hud", "end", "scene"}},
      {PHASE_FREE_CURSOR, {"begin", "map", "cursor", "trap", "units", "hud", "end", "scene"}},
      {PHASE_PATH_INPUT,
       {"begin", "map", "cursor", "trap", "arrows", "units", "hud", "end", "scene"}},
      {PHASE_COMMAND, {"begin", "map", "cursor", "trap", "menu", "units", "hud", "end", "scene"}},
      {PHASE_ENEMY_TURN, {"begin", "map", "trap", "units", "hud", "end", "scene"}},
  };
  for (const Case& c : cases) {
    g_BattleScene.phase = c.phase;
    g_BattleScene.phaseFrame = 10;
    g_CombatExchange.unit2Id = 0;
    PutCursor(4, 4);
    g_MapCursor.pathStartX = g_MapCursor.pathStartY = 4;
    g_MapCursor.pathLength = 1;
    g_MapCursor.pathCodes[0] = PATH_RIGHT;
    g_BattleField.enemyTurn.enemyTurnStep = 0;
    EXPECT_EQ(Layers(), c.layers) << "phase " << c.phase;
  }
}

}  // namespace
