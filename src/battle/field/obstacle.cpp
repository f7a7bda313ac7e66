/*
 * Gives every new wall the display name that the terrain window shows.
 */
#include "battle/field/obstacle.h"

CObject_HitBlock::CObject_HitBlock() : name("壁") {}
