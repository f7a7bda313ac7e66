// The battle camera: the map pixel position subtracted from everything drawn
// on the battle map, following the map cursor softly, kept within the map,
// and shaken after critical hits.
#pragma once

#include <cstdint>

// One global record, zero when the program starts. Velocities and the shake
// are not reset between battles.
struct BattleCamera {
  float cameraX = 0.0f;  // a map pixel (px, py) is drawn at (px - cameraX, py - cameraY)
  float cameraY = 0.0f;
  float velocityX = 0.0f;  // pixels per frame, within -10..10
  float velocityY = 0.0f;
  float shakeAmplitude = 0.0f;  // pixels
  int32_t shakeFrames = 0;      // frames of shake left
  int32_t shakeAngle = 0;       // angle of the last half-amplitude step (65536 a turn)
};
extern BattleCamera g_BattleCamera;

// Every battle frame, after the grid rebuild and before the phase's work.
void UpdateBattleCamera();
// Called while the map cursor is drawn: eases the cursor's pixel position
// toward its cell and pushes the camera near the view's edges.
void UpdateCameraFollow();
