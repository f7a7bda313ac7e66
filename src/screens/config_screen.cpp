#include "screens/config_screen.h"

// The configuration screen's update comes with the screen itself.
void UpdateConfigScreen() {}
void DrawConfigScreen(ConfigScreen&) {}
