// The battle screen's global records that the units, the field and the traps
// read and write: the phase word, the map cursor, the camera, the banner and
// help line.
#pragma once

#include "battle/scene/battle_camera.h"
#include "battle/scene/battle_scene.h"
#include "battle/scene/map_cursor.h"
#include "battle/scene/phase_banner.h"
