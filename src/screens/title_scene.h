// The title screen (scene 0) with its menu and sub-screens.
#pragma once

struct TitleScene;

// Loads the title's six pictures into their sprite slots (start-up only).
void LoadTitleImages();
// Resets the title: state, slot scan, uncovering wipe, title music.
void InitTitleScene();
// Per-frame update and drawing of scene 0.
void UpdateTitleScene();

// Band helpers the other screens share (queued into sprite slot 40).
void DrawTitleBackground(TitleScene& title);
void DrawTitleBands();
void DrawTopBand();
void DrawHelpBand();
void DrawBottomBand();
