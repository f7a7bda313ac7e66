// The configuration screen (scene 1 on its own; also a sub-screen of the title).
#pragma once

void UpdateConfigScreen();
