// The phase banners and the help line shared by the status window and the
// system menu.
#pragma once

struct HelpCursor;

void ResetPhaseBanner();
void DrawPlayerPhaseBanner();
void DrawEnemyPhaseBanner();
void UpdateHelpCursor(HelpCursor& help);
void DrawStatusHelp(HelpCursor& help);
void PlaceSystemMenuCursor();
void DrawSystemMenuHelp(HelpCursor& help);
void DrawHelpCursor(HelpCursor& help);
