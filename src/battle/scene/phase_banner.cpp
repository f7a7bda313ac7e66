#include "battle/scene/phase_banner.h"

PhaseBanner g_PhaseBanner;
HelpCursor g_HelpCursor;

// The banners and the help line come with their own code.
void ResetPhaseBanner() {}
void DrawPlayerPhaseBanner() {}
void DrawEnemyPhaseBanner() {}
void UpdateHelpCursor(HelpCursor&) {}
void DrawStatusHelp(HelpCursor&) {}
void PlaceSystemMenuCursor() {}
void DrawSystemMenuHelp(HelpCursor&) {}
void DrawHelpCursor(HelpCursor&) {}
