// The battle map cursor, path input and the preparation screen's formation swap.
#pragma once

struct MapCursor;

void InitMapCursor();
void ResetMapCursor();
void MoveMapCursor();
void DrawMapCursor();
void UpdateFormationSwap();
void DrawFormationSwapHighlight();
void ResetEnemyPath(MapCursor& cursor);
void UpdateEnemyMoveAnimation(MapCursor& cursor);
