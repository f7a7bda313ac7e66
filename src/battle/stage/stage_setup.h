// Stage set-up at battle start: the stage file becomes the battle map. One
// map of the file is chosen, the map bounds and picture are set, enemies,
// walls and traps are created from its object records and the player
// characters the records name are moved to their start cells.
#pragma once

#include <cstdint>

class CMapModel;
class CStageModel;

// Battle start: reads "stage/0_0.kvb" and sets the stage up. Does nothing in
// a chapter other than 0, or when the file is missing or refused.
void LoadStage();

// The set-up half of LoadStage, for a stage tree already read: picks the
// first map whose selector is 0, sets MapBounds (width - 1, height - 1),
// loads the map picture and places the map's objects. A stage without such a
// map, or whose map is not 1 to 100 cells in each direction, places nothing
// and changes nothing; the result says whether the stage was set up.
bool SetUpStage(const CStageModel& model);

// Places the objects of one map, in record order: enemies (kinds 1-99, list
// index = enemies placed so far), walls (100-139, id = enemies placed so
// far), traps (140-199) and player start cells (200 and up: character
// kind - 200). Records whose cell is outside the 100 x 100 grid place
// nothing.
void PlaceStageObjects(const CMapModel& map);
