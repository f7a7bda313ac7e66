// The game's side of the application frame: the init and main callbacks, the
// window-message hook and the play-time clock.
#pragma once

#include <cstdint>

#include "kit/luna.h"

// The window's client size and back buffer, in pixels; the game runs windowed.
constexpr int32_t kGameScreenWidth = 1280;
constexpr int32_t kGameScreenHeight = 720;

// Init callback, run before the window exists. Always true.
bool GameInit();
// Main callback, run once the window exists: start-up, the frame loop and the
// releases at exit. The arguments are not used.
void GameMain(int argc, char** argv);
// Every window message passes here first. Does nothing; returns true.
bool GameMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam);

// The one kit camera (-1 until GameMain creates it) and the depth-stencil
// surface GameMain owns for its whole run.
extern LCAMERA GameCamera;
extern LSURFACE GameDepthStencil;

// One frame of the play-time clock: 60 frames make a second; the total and
// (outside the title) the current slot's seconds stop at kMaxPlaySeconds.
void CountPlayTime();
constexpr uint32_t kMaxPlaySeconds = 3599999;
