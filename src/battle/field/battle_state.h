// The battle screen's global records that the units, the field and the traps
// read and write: the phase word, the map cursor, the camera, the banner and
// help line, and the preparation screen's mode.
#pragma once

#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/scene/phase_banner.h"

// The preparation screen's mode as far as the battle drawing needs it
// (1 while its map mode shows the battle map).
struct PrepSceneMode {
  int32_t mode = -1;
};
extern PrepSceneMode g_PrepSceneMode;
