// The slot selection: title mode 1. Twelve save slots in three columns of
// four, numbered down the columns, and two buttons below the grid that can be
// selected but do nothing. Its state lives in SystemData.
#pragma once

#include <cstdint>

constexpr int32_t kSlotLeftButton = 12;
constexpr int32_t kSlotRightButton = 13;

// Moves slotCursor by the pressed keys; every handled key plays the focus
// sound, also when the cursor stays. Nothing moves once a slot is chosen.
void MoveSlotCursor();
// The keys of the slot screen: cursor, choosing a slot, cancel.
void UpdateSlotSelect();
// Eases the cursor bars and draws the screen.
void DrawSlotSelect();
// The twelve panels with their chapter texts, the cursor frame and the numbers.
void DrawSlotEntries();

// Where slot n's panel starts on the screen.
struct SlotPoint {
  float x, y;
};
SlotPoint SlotBasePoint(int32_t slot);
// Where the cursor bars head for a cursor value (0-11 a slot, 12/13 a button).
SlotPoint SlotCursorTarget(int32_t cursor);
// The panel row of save.png for a slot's in-use value: the picture holds
// rows for 0 to 3, and any other value from a hand-edited file shows the
// nearest of them.
int32_t SlotPanelRow(int32_t slotUsed);
