// The full-screen wipe that covers and uncovers scene changes, drawn from the
// batch of sprite slot 57.
#pragma once

#include <cstdint>

struct ScreenWipeRecord {
  int32_t frame = 0;  // draws since the wipe started
  int32_t type = 0;   // 0 and 1 uncover, 7 covers
  float x = 0;        // top left of the cover picture (type 7)
  float y = 0;
  int32_t alpha = 0;  // alpha of the main quad, written back each draw
};

extern ScreenWipeRecord ScreenWipe;

constexpr int32_t kWipeSpriteSlot = 57;

// Starts a wipe: frame 0, x 0, y 0, alpha 255 and the type.
void StartScreenWipe(int32_t type);
// Advances the running wipe by one frame and queues its quads into slot 57.
void DrawScreenWipe();
