// The configuration screen (scene 1 on its own; also a sub-screen of the title).
#pragma once

struct ConfigScreen;

void UpdateConfigScreen();
void DrawConfigScreen(ConfigScreen& screen);
