#include "battle/scene/map_cursor.h"

MapCursor g_MapCursor;

// The cursor's movement, path input and drawing come with their own code.
void InitMapCursor() { g_MapCursor = MapCursor(); }
void ResetMapCursor() {}
void MoveMapCursor() {}
void DrawMapCursor() {}
void UpdateFormationSwap() {}
void DrawFormationSwapHighlight() {}
void ResetEnemyPath(MapCursor&) {}
void UpdateEnemyMoveAnimation(MapCursor&) {}
void UpdateFreeCursorPhase() {}
void UpdateMovePathPhase() {}
void UpdatePlayerMoveAnimation() {}
void StepPathDown() {}
void StepPathUp() {}
void StepPathLeft() {}
void StepPathRight() {}
void BeginUnitMove() {}
void DrawMovePathArrows() {}
