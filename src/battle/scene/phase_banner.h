// The phase banners and the help line shared by the status window and the
// system menu.
#pragma once

#include <cstdint>
#include <string>

// The banner at the start of each side's phase. One global record, zero when
// the program starts.
struct PhaseBanner {
  float bandX = 0.0f;  // top-left corner of the band
  float bandY = 0.0f;
  float labelX = 0.0f;  // top-left corner of the phase label
  float labelY = 0.0f;
  int32_t bandAlpha = 0;   // alpha of the band
  int32_t labelAlpha = 0;  // alpha of the label and of both rings
  int32_t innerAngle = 0;  // ring turns (65536 a turn); only the low 16 bits are drawn
  int32_t outerAngle = 0;
};
extern PhaseBanner g_PhaseBanner;

// The help line and its pointer. One global record.
struct HelpCursor {
  std::string text;      // the help line (Shift-JIS)
  uint8_t visible = 1;   // 1 while the help line is switched on
  int32_t textX = 60;    // where the help line is written
  int32_t textY = 670;
  int32_t pointerX = 0;  // where the pointer is drawn
  int32_t pointerY = 0;
  int32_t index = 0;       // the status-window item explained, 0 to 26
  int32_t holdFrames = 0;  // frames up or down has been held since pressed
};
extern HelpCursor g_HelpCursor;

// The enemy phase's banner start values.
void ResetPhaseBanner();
// One frame of a banner (phases 1 and 11); they also advance its values.
void DrawPlayerPhaseBanner();
void DrawEnemyPhaseBanner();
// The status window's help: index moves with up and down.
void UpdateHelpCursor(HelpCursor& help);
void DrawStatusHelp(HelpCursor& help);
// The pointer on the system menu's current entry.
void PlaceSystemMenuCursor();
void DrawSystemMenuHelp(HelpCursor& help);
// The pointer alone.
void DrawHelpCursor(HelpCursor& help);
