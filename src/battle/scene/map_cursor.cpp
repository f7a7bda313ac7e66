#include "battle/scene/map_cursor.h"

// The cursor's movement, path input and drawing come with their own code.
void InitMapCursor() {}
void ResetMapCursor() {}
void MoveMapCursor() {}
void DrawMapCursor() {}
void UpdateFormationSwap() {}
void DrawFormationSwapHighlight() {}
void ResetEnemyPath(MapCursor&) {}
void UpdateEnemyMoveAnimation(MapCursor&) {}
