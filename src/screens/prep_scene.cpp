#include "screens/prep_scene.h"

// The preparation screen's update comes with the screen itself.
void UpdatePrepScene() {}
